/*
 * Builds the Request object and its collections. RequestObject creates QueryString, Form, Cookies
 * and ServerVariables lazily, each a RequestCollection over parsed fields, and keeps them for the
 * page. Looking up a name in one collection, or in Request itself across all four in order, yields
 * a StringList of that name's values. Both classes offer Count, Item and, for collections, Key
 * with 1-based indexes. They give their text through DefaultValue and hand Enumerator a TextCursor
 * over values or field names.
 */
#include "script_host/request_object.h"

#include <cmath>

#include "platform/automation/hresult.h"
#include "platform/http/web_input.h"
#include "platform/text/text.h"

namespace quarnix::script_host {

namespace {

// Method ids for Item and Key; they stay clear of the negative ids PrimitiveMethod hands out.
enum Method { kItem, kKey };

[[noreturn]] void Unsupported(std::string_view object, std::string_view name) {
  throw ScriptError(std::string(object) + "." + std::string(name) +
                        ": Object doesn't support this property or method",
                    automation::DISP_E_UNKNOWNNAME);
}

// A 1-based index given as a number, or 0.
std::size_t IndexOf(const ScriptValue& value) {
  // Strings, even digits like "2", are not indexes, so QueryString("2") looks up a field named 2.
  // Whole numbers of 1 or more count, so 2.0 is index 2, while 2.5 and 0 both give 0.
  if (value.kind() != ScriptValue::Kind::kNumber) return 0;
  const double number = value.number();
  return number >= 1 && number == std::trunc(number) ? static_cast<std::size_t>(number) : 0;
}

class TextCursor : public ItemCursor {
 public:
  explicit TextCursor(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  // Gives the texts out in order and stays at the end until Reset.
  bool Next(ScriptValue* item) override {
    if (at_ >= texts_.size()) return false;
    *item = ScriptValue(texts_[at_++]);
    return true;
  }
  void Reset() override { at_ = 0; }

 private:
  std::vector<std::string> texts_;
  std::size_t at_ = 0;
};

// The values of one name: Request.QueryString("a").
class StringList : public PageObject {
 public:
  explicit StringList(std::vector<std::string> values) : values_(std::move(values)) {}

  ScriptValue Get(std::string_view name) override {
    if (platform::EqualsNoCase(name, "Count")) return ScriptValue(static_cast<double>(values_.size()));
    if (platform::EqualsNoCase(name, "Item")) return ScriptValue::Method(kItem);
    if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
    Unsupported("IStringList", name);
  }
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override {
    if (id != kItem) return CallPrimitiveMethod(*this, id);
    // Item with no argument is the object's text; this DefaultValue never returns nothing, so the
    // dereference holds.
    if (args.empty() || args[0].IsUndefined()) return *DefaultValue();
    const std::size_t index = IndexOf(args[0]);
    // 0 stands for both non-numbers and bad numbers, so Item("x") and Item(0) fail alike with
    // E_INVALIDARG.
    if (index == 0 || index > values_.size()) {
      throw ScriptError("IStringList.Item: the index is out of range",
                        automation::E_INVALIDARG);
    }
    return ScriptValue(values_[index - 1]);
  }
  std::optional<ScriptValue> DefaultValue() override {
    // No values gives undefined, the text a missing field shows; one value is itself, and several
    // are joined, so ["a","b"] gives "a, b".
    if (values_.empty()) return ScriptValue();
    std::string joined;
    for (const std::string& value : values_) joined += (joined.empty() ? "" : ", ") + value;
    return ScriptValue(values_.size() == 1 ? values_[0] : joined);
  }
  std::unique_ptr<ItemCursor> NewCursor() override {
    return std::make_unique<TextCursor>(values_);
  }

 private:
  std::vector<std::string> values_;
};

}  // namespace

// QueryString, Form and ServerVariables.
class RequestCollection : public PageObject {
 public:
  RequestCollection(std::string name, platform::WebFields fields, std::optional<std::string> raw)
      : name_(std::move(name)), fields_(std::move(fields)), raw_(std::move(raw)) {}

  const platform::WebField* Find(std::string_view name) const { return fields_.Find(name); }

  ScriptValue Get(std::string_view name) override {
    if (platform::EqualsNoCase(name, "Count")) {
      return ScriptValue(static_cast<double>(Fields().size()));
    }
    if (platform::EqualsNoCase(name, "Item")) return ScriptValue::Method(kItem);
    if (platform::EqualsNoCase(name, "Key")) return ScriptValue::Method(kKey);
    if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
    Unsupported(name_, name);
  }

  // Called as a function: no argument gives the raw text, a valid number picks a field by 1-based
  // index, and anything else is turned into text and looked up by name.
  ScriptValue Call(std::span<const ScriptValue> args) override {
    if (args.empty() || args[0].IsUndefined()) {
      return DefaultValue().value_or(ScriptValue());
    }
    if (const std::size_t index = IndexOf(args[0])) {
      if (index > Fields().size()) {
        throw ScriptError(name_ + ": the index is out of range", automation::E_INVALIDARG);
      }
      return ScriptValue(std::make_shared<StringList>(Fields()[index - 1].values));
    }
    const platform::WebField* field = Find(PageText(args[0]));
    // An absent name yields an empty StringList rather than an error, so its Count is 0 and its
    // text undefined.
    return ScriptValue(std::make_shared<StringList>(field ? field->values : std::vector<std::string>()));
  }

  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override {
    if (id == kItem) return Call(args);
    if (id != kKey) return CallPrimitiveMethod(*this, id);
    // Key takes only a numeric index; a name or a missing argument counts as out of range.
    const std::size_t index = args.empty() ? 0 : IndexOf(args[0]);
    if (index == 0 || index > Fields().size()) {
      throw ScriptError(name_ + ".Key: the index is out of range", automation::E_INVALIDARG);
    }
    return ScriptValue(Fields()[index - 1].name);
  }

  std::optional<ScriptValue> DefaultValue() override {
    // ServerVariables has no raw text, so writing the collection itself is a type mismatch in
    // PageText.
    if (!raw_) return std::nullopt;
    return ScriptValue(*raw_);
  }

  std::unique_ptr<ItemCursor> NewCursor() override {
    std::vector<std::string> names;
    for (const platform::WebField& field : Fields()) names.push_back(field.name);
    return std::make_unique<TextCursor>(std::move(names));
  }

 private:
  const std::vector<platform::WebField>& Fields() const { return fields_.fields(); }

  std::string name_;
  platform::WebFields fields_;
  std::optional<std::string> raw_;
};

namespace {

platform::WebFields ServerVariables(const RequestData& data) {
  // An explicit method wins; otherwise a run with a form reports POST and one without reports GET.
  const std::string method = !data.method.empty() ? data.method : data.has_form ? "POST" : "GET";
  const std::pair<const char*, std::string> variables[] = {
      {"PATH_TRANSLATED", data.path_translated},
      {"SCRIPT_NAME", data.script_name},
      {"PATH_INFO", data.script_name},
      {"APPL_PHYSICAL_PATH", data.root == "/" ? "/" : data.root + "/"},
      {"REQUEST_METHOD", method},
      {"QUERY_STRING", data.query},
      {"CONTENT_LENGTH", std::to_string(data.has_form ? data.form.size() : 0)},
      {"HTTP_HOST", data.host},
      {"SERVER_NAME", data.server_name},
      {"REMOTE_ADDR", data.remote_addr},
      {"HTTPS", data.https ? "on" : "off"},
      {"HTTP_COOKIE", data.cookie_header},
  };
  platform::WebFields fields;
  for (const auto& [name, value] : variables) fields.Add(name, value);
  if (data.has_form) fields.Add("CONTENT_TYPE", "application/x-www-form-urlencoded");
  return fields;
}

}  // namespace

RequestObject::RequestObject(const RequestData& data) : data_(data) {}

// Each collection is made when the page first asks for it: most pages read one or two.
const std::shared_ptr<RequestCollection>& RequestObject::Collection(Part part) {
  // A reference into collections_, so assigning made fills the cache slot, and the returned
  // reference stays valid while this object lives.
  std::shared_ptr<RequestCollection>& made = collections_[part];
  if (made) return made;
  switch (part) {
    case kQueryString:
      made = std::make_shared<RequestCollection>(
          "Request.QueryString",
          platform::ParseWebFields(data_.query, platform::FieldSyntax::kForm), data_.query);
      break;
    case kForm:
      made = std::make_shared<RequestCollection>(
          "Request.Form",
          platform::ParseWebFields(data_.has_form ? data_.form : "", platform::FieldSyntax::kForm),
          data_.form);
      break;
    case kCookies:
      made = std::make_shared<RequestCollection>(
          "Request.Cookies",
          platform::ParseWebFields(data_.cookie_header, platform::FieldSyntax::kCookie),
          data_.cookie_header);
      break;
    case kServerVariables:
      made = std::make_shared<RequestCollection>("Request.ServerVariables",
                                                 ServerVariables(data_), std::nullopt);
      break;
  }
  return made;
}

ScriptValue RequestObject::Get(std::string_view name) {
  if (platform::EqualsNoCase(name, "QueryString")) return ScriptValue(Collection(kQueryString));
  if (platform::EqualsNoCase(name, "Form")) return ScriptValue(Collection(kForm));
  if (platform::EqualsNoCase(name, "Cookies")) return ScriptValue(Collection(kCookies));
  if (platform::EqualsNoCase(name, "ServerVariables")) {
    return ScriptValue(Collection(kServerVariables));
  }
  // Item returns a method id that CallMethod ignores, so Request.Item(name) behaves as
  // Request(name).
  if (platform::EqualsNoCase(name, "Item")) return ScriptValue::Method(kItem);
  Unsupported("Request", name);
}

ScriptValue RequestObject::Call(std::span<const ScriptValue> args) {
  // The name goes through PageText, so an object argument uses its default value, and a call with
  // no argument searches for "".
  const std::string name = args.empty() ? "" : PageText(args[0]);
  // The first collection holding the name wins, so a name in both the query and the form gives the
  // query's values.
  for (const Part part : {kQueryString, kForm, kCookies, kServerVariables}) {
    if (const platform::WebField* field = Collection(part)->Find(name)) {
      return ScriptValue(std::make_shared<StringList>(field->values));
    }
  }
  return ScriptValue(std::make_shared<StringList>(std::vector<std::string>()));
}

ScriptValue RequestObject::CallMethod(int, std::span<const ScriptValue> args) { return Call(args); }

}  // namespace quarnix::script_host
