// A value as it crosses between a page's script and the host: undefined, null, a boolean, a
// number, a text (UTF-8), one of the host's own objects, or another script object (seen by the
// host only as the text the script would make of it). A host member announces a method with
// Method(id); the engine then hands the script a function that calls HostObject::CallMethod.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarnix::platform {

class HostObject;

class ScriptValue {
 public:
  enum class Kind { kUndefined, kNull, kBoolean, kNumber, kText, kHostObject, kScriptObject,
                    kMethod };

  ScriptValue() = default;
  ScriptValue(bool value) : kind_(Kind::kBoolean), number_(value ? 1 : 0) {}
  ScriptValue(double value) : kind_(Kind::kNumber), number_(value) {}
  ScriptValue(std::int32_t value) : kind_(Kind::kNumber), number_(value) {}
  ScriptValue(std::string text) : kind_(Kind::kText), text_(std::move(text)) {}
  ScriptValue(std::string_view text) : ScriptValue(std::string(text)) {}
  ScriptValue(const char* text) : ScriptValue(std::string(text)) {}
  ScriptValue(std::shared_ptr<HostObject> object);

  static ScriptValue Null();
  // A script object the host does not own, with the text String(value) gives.
  static ScriptValue ScriptObject(std::string text);
  // The member `id` of the host object being asked, to be called by the script.
  static ScriptValue Method(int id);

  Kind kind() const { return kind_; }
  bool IsUndefined() const { return kind_ == Kind::kUndefined; }
  bool IsNullOrUndefined() const { return kind_ == Kind::kUndefined || kind_ == Kind::kNull; }
  bool boolean() const { return number_ != 0; }
  double number() const { return number_; }
  // The text of a kText or kScriptObject value.
  const std::string& text() const { return text_; }
  const std::shared_ptr<HostObject>& host_object() const { return object_; }
  int method() const { return static_cast<int>(number_); }

  // What the script's String(value) gives: "undefined", "null", "true", "3", "2.5", "NaN"...;
  // a host object gives "[object]".
  std::string ToText() const;

 private:
  Kind kind_ = Kind::kUndefined;
  double number_ = 0;
  std::string text_;
  std::shared_ptr<HostObject> object_;
};

// A JavaScript number as its String() writes it (integers without a fraction).
std::string NumberToText(double number);

}  // namespace quarnix::platform
