/*
 * Keeps the cookies a page sets and renders them as Set-Cookie header values. ResponseCookies
 * finds a cookie by case-insensitive name or creates one within the count and size caps. Each
 * ResponseCookie holds a value and its Path, Domain, Expires, Secure and HttpOnly attributes, and
 * checks size and characters on each text write. SetCookieHeaders asks each cookie for its header
 * in creation order.
 */
#include "script_host/response_cookies.h"

#include "platform/automation/hresult.h"
#include "platform/http/web_input.h"
#include "platform/text/text.h"

namespace quarnix::script_host {

class ResponseCookie : public PageObject {
 public:
  explicit ResponseCookie(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  ScriptValue Get(std::string_view name) override {
    // Item and Value are one slot, and reading either gives the raw value as written, before
    // url-encoding.
    if (platform::EqualsNoCase(name, "Item") || platform::EqualsNoCase(name, "Value")) {
      return ScriptValue(value_);
    }
    if (std::string* attribute = Attribute(name)) return ScriptValue(*attribute);
    if (platform::EqualsNoCase(name, "Secure")) return ScriptValue(secure_);
    if (platform::EqualsNoCase(name, "HttpOnly")) return ScriptValue(http_only_);
    if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
    Unknown(name);
  }

  void Put(std::string_view name, const ScriptValue& value) override {
    if (platform::EqualsNoCase(name, "Item") || platform::EqualsNoCase(name, "Value")) {
      // The size check runs before assignment, so a refused write leaves the cookie unchanged.
      std::string text = PageText(value);
      RequireRoom(name, value_, text);
      value_ = std::move(text);
    } else if (std::string* attribute = Attribute(name)) {
      const std::string text = PageText(value);
      RequireRoom(name, *attribute, text);
      // Attributes go into the header without encoding, so ";", bytes below 0x20 and DEL are
      // refused here.
      for (const char c : text) {
        if (c == ';' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          throw ScriptError("Response.Cookies(\"" + name_ + "\")." + std::string(name) +
                                ": the text may not hold \";\" or control characters",
                            automation::E_INVALIDARG);
        }
      }
      *attribute = text;
    } else if (platform::EqualsNoCase(name, "Secure")) {
      secure_ = value.boolean();
    } else if (platform::EqualsNoCase(name, "HttpOnly")) {
      http_only_ = value.boolean();
    } else {
      Unknown(name);
    }
  }

  // Writing the cookie itself, as in Response.Write(Response.Cookies("a")), gives its value.
  std::optional<ScriptValue> DefaultValue() override { return ScriptValue(value_); }

  std::string Header() const {
    // Attributes are appended in a fixed order and only when set: a cookie a=1 with Path /x and
    // HttpOnly gives "a=1; Path=/x; HttpOnly".
    std::string header = platform::Escape(name_, platform::WebText::kFormComponent) + "=" +
                         platform::Escape(value_, platform::WebText::kFormComponent);
    if (!path_.empty()) header += "; Path=" + path_;
    if (!domain_.empty()) header += "; Domain=" + domain_;
    if (!expires_.empty()) header += "; Expires=" + expires_;
    if (secure_) header += "; Secure";
    if (http_only_) header += "; HttpOnly";
    return header;
  }

 private:
  std::string* Attribute(std::string_view name) {
    if (platform::EqualsNoCase(name, "Path")) return &path_;
    if (platform::EqualsNoCase(name, "Domain")) return &domain_;
    if (platform::EqualsNoCase(name, "Expires")) return &expires_;
    return nullptr;
  }

  // Refuses a text that would take the cookie past kMaxCookieBytes in place of `old`.
  void RequireRoom(std::string_view member, const std::string& old, const std::string& text) const {
    // Sums the name, value and three text attributes with text in place of old; old is one of the
    // summed members, so the subtraction cannot wrap. With name "id" and a 100-byte path, a
    // 3994-byte value reaches exactly 4096 and fits, while 3995 bytes is refused.
    const std::size_t bytes = name_.size() + value_.size() + path_.size() + domain_.size() +
                              expires_.size() - old.size() + text.size();
    if (bytes > ResponseCookies::kMaxCookieBytes) {
      throw ScriptError("Response.Cookies(\"" + name_ + "\")." + std::string(member) +
                            ": a cookie holds at most " +
                            std::to_string(ResponseCookies::kMaxCookieBytes) + " bytes",
                        automation::E_INVALIDARG);
    }
  }

  [[noreturn]] void Unknown(std::string_view name) const {
    throw ScriptError("Response.Cookies(\"" + name_ + "\")." + std::string(name) +
                          ": Object doesn't support this property or method",
                      automation::DISP_E_UNKNOWNNAME);
  }

  std::string name_;
  std::string value_;
  std::string path_;
  std::string domain_;
  std::string expires_;
  bool secure_ = false;
  bool http_only_ = false;
};

namespace {
// The only method id; CallMethod ignores its id, so Item(name) and Response.Cookies(name) are the
// same call.
constexpr int kItem = 0;
}  // namespace

ScriptValue ResponseCookies::Get(std::string_view name) {
  if (platform::EqualsNoCase(name, "Item")) return ScriptValue::Method(kItem);
  if (platform::EqualsNoCase(name, "Count")) return ScriptValue(static_cast<double>(cookies_.size()));
  throw ScriptError("Response.Cookies." + std::string(name) +
                        ": Object doesn't support this property or method",
                    automation::DISP_E_UNKNOWNNAME);
}

ScriptValue ResponseCookies::Call(std::span<const ScriptValue> args) {
  const std::string name = args.empty() ? "" : PageText(args[0]);
  if (name.empty()) {
    throw ScriptError("Response.Cookies: a cookie needs a name", automation::E_INVALIDARG);
  }
  for (const auto& cookie : cookies_) {
    // Names match case-insensitively, so Cookies("ID") returns a cookie first made as "id", which
    // keeps that spelling in its header.
    if (platform::EqualsNoCase(cookie->name(), name)) return ScriptValue(cookie);
  }
  // The caps apply only when a new cookie would be made; the name alone may use the whole byte
  // cap, and later writes are checked by RequireRoom.
  if (cookies_.size() >= kMaxCookies || name.size() > kMaxCookieBytes) {
    throw ScriptError("Response.Cookies: a response sets at most " + std::to_string(kMaxCookies) +
                          " cookies of at most " + std::to_string(kMaxCookieBytes) + " bytes",
                      automation::E_INVALIDARG);
  }
  // emplace_back returns the new element, so the same shared_ptr is both stored and returned.
  return ScriptValue(cookies_.emplace_back(std::make_shared<ResponseCookie>(name)));
}

ScriptValue ResponseCookies::CallMethod(int, std::span<const ScriptValue> args) { return Call(args); }

std::vector<std::string> ResponseCookies::SetCookieHeaders() const {
  std::vector<std::string> headers;
  for (const auto& cookie : cookies_) headers.push_back(cookie->Header());
  return headers;
}

}  // namespace quarnix::script_host
