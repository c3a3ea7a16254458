/*
 * Converts between script values and automation variants. ToVariant handles the direct number
 * cases (integers, boolean and text) and the null-to-text case itself. It passes every other case
 * to ChangeType, starting from NaturalVariant. FromVariant maps integers, booleans, texts and null
 * back directly and wraps interface pointers in BridgedObject; any other variant type becomes
 * undefined.
 */
#include "script_host/value_conversion.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/automation/interfaces.h"
#include "script_host/bridged_object.h"

namespace quarnix::script_host {
namespace {

using automation::Bstr;
using automation::HRESULT;
using automation::Variant;
using automation::VarType;

// The value with its own automation type, as JScript passes it.
Variant NaturalVariant(const ScriptValue& value) {
  switch (value.kind()) {
    case ScriptValue::Kind::kNull:
      return Variant::Null();
    case ScriptValue::Kind::kBoolean:
      return Variant(value.boolean());
    case ScriptValue::Kind::kNumber: {
      const double number = value.number();
      // The automation values here have no floating-point type: other numbers go as text.
      if (number == std::trunc(number) && number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max()) {
        return Variant(static_cast<std::int32_t>(number));
      }
      return Variant(value.ToText());
    }
    case ScriptValue::Kind::kText:
    // A script object goes as its text form.
    case ScriptValue::Kind::kScriptObject:
      return Variant(value.text());
    case ScriptValue::Kind::kHostObject: {
      PageObject* object = PageObjectOf(value);
      // A bridged object goes as its dispatch pointer when it has one, or else as its unknown
      // pointer.
      if (auto* bridged = dynamic_cast<BridgedObject*>(object)) {
        return bridged->dispatch() != nullptr ? Variant(bridged->dispatch())
                                              : Variant(bridged->unknown());
      }
      // Any other host object gives its DefaultValue. When that is missing or is itself a host
      // object, the result is an empty variant, so the recursion goes at most one level deep.
      const std::optional<ScriptValue> inner = object ? object->DefaultValue() : std::nullopt;
      return inner && inner->kind() != ScriptValue::Kind::kHostObject ? NaturalVariant(*inner)
                                                                       : Variant();
    }
    default:
      return Variant();
  }
}

HRESULT NumberToInteger(double number, VarType type, Variant* out) {
  // Examples: 2.5 becomes 2, 3.5 becomes 4, and -0.5 becomes -0.
  const double rounded = std::nearbyint(number);  // half to even, as VariantChangeType rounds
  const double low = type == automation::VT_I2 ? std::numeric_limits<std::int16_t>::min()
                                               : std::numeric_limits<std::int32_t>::min();
  const double high = type == automation::VT_I2 ? std::numeric_limits<std::int16_t>::max()
                                                : std::numeric_limits<std::int32_t>::max();
  // For VT_I2, 40000 overflows while 32767 fits; NaN always overflows.
  if (std::isnan(rounded) || rounded < low || rounded > high) return automation::DISP_E_OVERFLOW;
  *out = type == automation::VT_I2 ? Variant(static_cast<std::int16_t>(rounded))
                                   : Variant(static_cast<std::int32_t>(rounded));
  return automation::S_OK;
}

}  // namespace

HRESULT ToVariant(const ScriptValue& value, VarType type, Variant* out) {
  // Comes before the number cases, so null and undefined reach a text parameter as an empty Bstr
  // rather than going through ChangeType.
  if (type == automation::VT_BSTR && value.IsNullOrUndefined()) {
    *out = Variant(Bstr());
    return automation::S_OK;
  }
  // Numbers skip NaturalVariant here, which would turn 2.5 into text before an integer conversion.
  if (value.kind() == ScriptValue::Kind::kNumber) {
    if (type == automation::VT_I2 || type == automation::VT_I4) {
      return NumberToInteger(value.number(), type, out);
    }
    if (type == automation::VT_BOOL) {
      *out = Variant(value.number() != 0);
      return automation::S_OK;
    }
    if (type == automation::VT_BSTR) {
      *out = Variant(value.ToText());
      return automation::S_OK;
    }
  }
  // Every other pairing, including VT_VARIANT, goes through ChangeType with the value's natural
  // variant.
  return automation::ChangeType(NaturalVariant(value), type, out);
}

ScriptValue FromVariant(const Variant& value) {
  switch (value.type()) {
    case automation::VT_NULL:
      return ScriptValue::Null();
    case automation::VT_I2:
    case automation::VT_I4:
      return ScriptValue(value.i4());
    case automation::VT_BOOL:
      return ScriptValue(value.boolean());
    case automation::VT_BSTR:
      return ScriptValue(value.bstr().ToUtf8());
    case automation::VT_DISPATCH:
    case automation::VT_UNKNOWN: {
      automation::IUnknown* unknown = value.type() == automation::VT_DISPATCH
                                          ? value.dispatch()
                                          : value.unknown();
      // A null interface pointer reads back as script null, not as an object.
      if (unknown == nullptr) return ScriptValue::Null();
      return ScriptValue(std::make_shared<BridgedObject>(automation::ComPtr(unknown)));
    }
    default:
      return ScriptValue();
  }
}

}  // namespace quarnix::script_host
