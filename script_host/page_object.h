// What the page's objects (the intrinsic objects, the bridged automation objects and the
// Enumerator) share beyond being host objects: a default value, used where the page needs the
// object as text (Response.Write(Request.QueryString("a")), "" + obj), and for collections a
// cursor over their items, which `new Enumerator(collection)` walks.
#pragma once

#include <memory>
#include <optional>

#include "platform/script_engine/host_object.h"

namespace quarnix::script_host {

using platform::ScriptError;
using platform::ScriptValue;

class ItemCursor {
 public:
  virtual ~ItemCursor() = default;
  // The next item, or false at the end.
  virtual bool Next(ScriptValue* item) = 0;
  virtual void Reset() = 0;
};

class PageObject : public platform::HostObject {
 public:
  // The object's value as a plain value; nothing when it has none.
  virtual std::optional<ScriptValue> DefaultValue() { return std::nullopt; }
  // A cursor over the collection's items; null when the object is no collection.
  virtual std::unique_ptr<ItemCursor> NewCursor() { return nullptr; }
};

// The page object behind a value, or null.
PageObject* PageObjectOf(const ScriptValue& value);

// A value as the page's text: undefined and null are "", booleans "True"/"False" (as ASP
// writes them), objects their default value. A host object without one is a type mismatch.
std::string PageText(const ScriptValue& value);

// Method ids every page object gives toString and valueOf when they are not its own members.
inline constexpr int kToStringMethod = -1000;
inline constexpr int kValueOfMethod = -1001;
// Get's answer for "toString" and "valueOf", or nothing for other names.
std::optional<ScriptValue> PrimitiveMethod(std::string_view name);
// CallMethod for those two ids: the default value (its text for toString).
ScriptValue CallPrimitiveMethod(PageObject& object, int id);

}  // namespace quarnix::script_host
