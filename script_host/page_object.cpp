/*
 * Turns script values into what a page writes: PageObjectOf finds the page object behind a value,
 * PageText renders a value as text by unwrapping an object's default value, and PrimitiveMethod
 * with CallPrimitiveMethod answer toString and valueOf through two reserved method ids.
 */
#include "script_host/page_object.h"

#include "platform/automation/hresult.h"

namespace quarnix::script_host {

PageObject* PageObjectOf(const ScriptValue& value) {
  return value.kind() == ScriptValue::Kind::kHostObject
             ? dynamic_cast<PageObject*>(value.host_object().get())
             : nullptr;
}

std::string PageText(const ScriptValue& value) {
  switch (value.kind()) {
    case ScriptValue::Kind::kUndefined:
    case ScriptValue::Kind::kNull:
      return "";
    case ScriptValue::Kind::kBoolean:
      return value.boolean() ? "True" : "False";
    case ScriptValue::Kind::kHostObject: {
      PageObject* object = PageObjectOf(value);
      const std::optional<ScriptValue> inner = object ? object->DefaultValue() : std::nullopt;
      // A default value that is itself a host object is refused rather than unwrapped again, so
      // the recursion below goes only one step.
      if (!inner || inner->kind() == ScriptValue::Kind::kHostObject) {
        throw ScriptError("Type mismatch: the object has no value to write",
                          automation::DISP_E_TYPEMISMATCH);
      }
      return PageText(*inner);
    }
    default:
      return value.ToText();
  }
}

std::optional<ScriptValue> PrimitiveMethod(std::string_view name) {
  if (name == "toString") return ScriptValue::Method(kToStringMethod);
  if (name == "valueOf") return ScriptValue::Method(kValueOfMethod);
  return std::nullopt;
}

ScriptValue CallPrimitiveMethod(PageObject& object, int id) {
  std::optional<ScriptValue> value = object.DefaultValue();
  if (!value) {
    throw ScriptError("Object doesn't support this property or method",
                      automation::DISP_E_UNKNOWNNAME);
  }
  return id == kToStringMethod ? ScriptValue(value->ToText()) : *value;
}

}  // namespace quarnix::script_host
