#include "script_host/session_object.h"

#include <cmath>

#include "platform/automation/hresult.h"
#include "platform/text/text.h"

namespace quarnix::script_host {
namespace {

enum Method { kContents, kRemove, kRemoveAll, kAbandon };

constexpr struct {
  const char* name;
  int method;
} kMethods[] = {
    {"Contents", kContents}, {"Item", kContents}, {"Remove", kRemove},
    {"RemoveAll", kRemoveAll}, {"Abandon", kAbandon},
};

std::string Key(std::string_view name) { return platform::FoldAscii(name); }

}  // namespace

std::optional<ScriptValue> SessionState::Value(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(Key(name));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void SessionState::SetValue(std::string_view name, const ScriptValue& value) {
  std::lock_guard lock(mutex_);
  values_[Key(name)] = value;
}

void SessionState::Remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  values_.erase(Key(name));
}

void SessionState::RemoveAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

int SessionState::timeout_minutes() const {
  std::lock_guard lock(mutex_);
  return timeout_minutes_;
}

void SessionState::set_timeout_minutes(int minutes) {
  std::lock_guard lock(mutex_);
  timeout_minutes_ = minutes;
}

void SessionState::Abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
}

bool SessionState::Ended(std::chrono::steady_clock::time_point now) const {
  std::lock_guard lock(mutex_);
  return abandoned_ || now - last_used_ > std::chrono::minutes(timeout_minutes_);
}

void SessionState::Touch(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  last_used_ = now;
}

SessionState& SessionObject::State() {
  if (!state_) state_ = open_();
  if (!state_) {
    throw ScriptError("Session: the server keeps as many sessions as it can; no new one can be "
                      "started now", automation::E_OUTOFMEMORY);
  }
  return *state_;
}

ScriptValue SessionObject::Get(std::string_view name) {
  for (const auto& method : kMethods) {
    if (platform::EqualsNoCase(method.name, name)) return ScriptValue::Method(method.method);
  }
  if (platform::EqualsNoCase(name, "SessionID")) return ScriptValue(State().id());
  if (platform::EqualsNoCase(name, "Timeout")) {
    return ScriptValue(static_cast<double>(State().timeout_minutes()));
  }
  if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
  return State().Value(name).value_or(ScriptValue());
}

void SessionObject::Put(std::string_view name, const ScriptValue& value) {
  if (platform::EqualsNoCase(name, "Timeout")) {
    const double minutes = value.kind() == ScriptValue::Kind::kNumber ? value.number() : 0;
    if (!(minutes >= 1 && minutes <= 24 * 60) || minutes != std::trunc(minutes)) {
      throw ScriptError("Session.Timeout: the timeout must be a whole number of minutes from 1 "
                        "to 1440", automation::E_INVALIDARG);
    }
    State().set_timeout_minutes(static_cast<int>(minutes));
    return;
  }
  switch (value.kind()) {
    case ScriptValue::Kind::kUndefined:
    case ScriptValue::Kind::kNull:
    case ScriptValue::Kind::kBoolean:
    case ScriptValue::Kind::kNumber:
    case ScriptValue::Kind::kText:
      State().SetValue(name, value);
      return;
    default:
      // An object belongs to the page that made it and cannot outlive it.
      throw ScriptError("Session." + std::string(name) +
                            ": only text, numbers, booleans and null can be kept in the session",
                        automation::DISP_E_TYPEMISMATCH);
  }
}

ScriptValue SessionObject::Call(std::span<const ScriptValue> args) {
  if (args.empty()) {
    throw ScriptError("Session: a value's name is missing", automation::E_INVALIDARG);
  }
  return State().Value(PageText(args[0])).value_or(ScriptValue());
}

ScriptValue SessionObject::CallMethod(int id, std::span<const ScriptValue> args) {
  switch (id) {
    case kContents:
      return Call(args);
    case kRemove:
      if (!args.empty()) State().Remove(PageText(args[0]));
      return ScriptValue();
    case kRemoveAll:
      State().RemoveAll();
      return ScriptValue();
    case kAbandon:
      State().Abandon();
      return ScriptValue();
    default:
      return CallPrimitiveMethod(*this, id);
  }
}

}  // namespace quarnix::script_host
