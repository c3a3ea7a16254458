// Script values to automation values and back, as a JScript host converts them. An argument
// is converted to the type the member declares: numbers to the 16- and 32-bit integers it
// names (rounded half to even, out of range is DISP_E_OVERFLOW), anything to text, texts to
// numbers and booleans by the automation rules; null and undefined reach a text parameter as
// the null string. Results come back as undefined, null, booleans, numbers, texts and
// bridged objects.
#pragma once

#include "platform/automation/variant.h"
#include "script_host/page_object.h"

namespace quarnix::script_host {

// The value for a parameter of type `type` (VT_VARIANT: the value's own type). Fails with
// DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
automation::HRESULT ToVariant(const ScriptValue& value, automation::VarType type,
                              automation::Variant* out);

ScriptValue FromVariant(const automation::Variant& value);

}  // namespace quarnix::script_host
