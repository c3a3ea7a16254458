// An object of the host that a page's script uses as its own: `obj.Name` asks Get, `obj.Name =
// v` asks Put, `obj(args)` and `new obj(args)` ask Call, and `obj.Name(args)` calls the method
// Get announced. Names are as the script wrote them. A member fails by throwing ScriptError,
// which reaches the script as an Error it can catch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/script_engine/script_value.h"

namespace quarnix::platform {

class HostObject {
 public:
  virtual ~HostObject() = default;

  virtual ScriptValue Get(std::string_view name) = 0;
  virtual void Put(std::string_view name, const ScriptValue& value);
  virtual ScriptValue Call(std::span<const ScriptValue> args);
  virtual ScriptValue CallMethod(int id, std::span<const ScriptValue> args);

  // Objects whose Get announces the same methods by the same numbers may return one shared
  // address (their class's type, say): the engine then keeps what it made for one page's
  // global of that kind (its script object, the methods it was asked for) for the next page's.
  // Null, the default: nothing is kept.
  virtual const void* MethodSet() const { return nullptr; }
};

// The error a host member throws into the script: an Error whose message is `message`; with a
// number (an HRESULT), also `number` and `description` as JScript's errors carry them.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
  ScriptError(const std::string& message, std::int32_t number)
      : std::runtime_error(message), number_(number) {}

  const std::optional<std::int32_t>& number() const { return number_; }

 private:
  std::optional<std::int32_t> number_;
};

}  // namespace quarnix::platform
