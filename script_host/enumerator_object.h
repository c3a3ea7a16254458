// JScript's Enumerator: `new Enumerator(collection)` over any object with items (an automation
// collection whose _NewEnum yields an IEnumVARIANT, or one of the Request collections), with
// atEnd(), item(), moveNext() and moveFirst(). `new Enumerator()` is an empty one; any other
// value is refused ("Object is not a collection").
#pragma once

#include <memory>
#include <typeinfo>

#include "script_host/page_object.h"

namespace quarnix::script_host {

// The global constructor `Enumerator`.
class EnumeratorConstructor : public PageObject {
 public:
  ScriptValue Get(std::string_view name) override;
  const void* MethodSet() const override { return &typeid(EnumeratorConstructor); }
  ScriptValue Call(std::span<const ScriptValue> args) override;
};

}  // namespace quarnix::script_host
