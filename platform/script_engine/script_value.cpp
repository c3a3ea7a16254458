/*
 * Builds and reads the tagged values passed between page script and host, and turns them into the
 * text the script's String() would give. The factory functions call a plain constructor and then
 * overwrite the kind. A script object therefore keeps its text in the same field as a text value,
 * and a method keeps its id in the number field. HostObject's default Call, Put and CallMethod
 * each throw ScriptError, so a host object supports only the actions it overrides.
 */
#include "platform/script_engine/script_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/script_engine/host_object.h"

namespace quarnix::platform {

// A null pointer yields kNull rather than a kHostObject with no object.
ScriptValue::ScriptValue(std::shared_ptr<HostObject> object)
    : kind_(object ? Kind::kHostObject : Kind::kNull), object_(std::move(object)) {}

ScriptValue ScriptValue::Null() {
  ScriptValue value;
  value.kind_ = Kind::kNull;
  return value;
}

ScriptValue ScriptValue::ScriptObject(std::string text) {
  ScriptValue value(std::move(text));
  value.kind_ = Kind::kScriptObject;
  return value;
}

ScriptValue ScriptValue::Method(int id) {
  ScriptValue value;
  value.kind_ = Kind::kMethod;
  // Stored as a double; method() casts it back to int.
  value.number_ = id;
  return value;
}

std::string ScriptValue::ToText() const {
  switch (kind_) {
    case Kind::kUndefined:
      return "undefined";
    case Kind::kNull:
      return "null";
    case Kind::kBoolean:
      return boolean() ? "true" : "false";
    case Kind::kNumber:
      return NumberToText(number_);
    case Kind::kText:
    case Kind::kScriptObject:
      return text_;
    // Reached by kHostObject and kMethod.
    default:
      return "[object]";
  }
}

std::string NumberToText(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  if (number == std::trunc(number) && std::fabs(number) < 1e21) {
    char text[32];
    // Maps -0 to 0, which prints "0" as String(-0) does; 1e20 prints all 21 digits,
    // "100000000000000000000".
    std::snprintf(text, sizeof text, "%.0f", number == 0 ? 0.0 : number);
    return text;
  }
  // The shortest form that reads back as the same number, as JavaScript writes it.
  char text[32];
  // 0.1 stops at precision 1 with "0.1"; 17 significant digits are enough for any double to read
  // back exactly.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, number);
    if (std::strtod(text, nullptr) == number) break;
  }
  return text;
}

ScriptValue HostObject::Call(std::span<const ScriptValue>) {
  throw ScriptError("Object doesn't support this action");
}

void HostObject::Put(std::string_view name, const ScriptValue&) {
  throw ScriptError("Object doesn't support this property or method: " + std::string(name));
}

ScriptValue HostObject::CallMethod(int, std::span<const ScriptValue>) {
  throw ScriptError("Object doesn't support this action");
}

}  // namespace quarnix::platform
