/*
 * Gives pages the Session object on top of SessionState, a session's values guarded by one mutex.
 * SessionObject looks up the visitor's session lazily through SessionSource and caches it in
 * state_. Only storing a value opens a session; reading, removing, abandoning and setting Timeout
 * never do. A Timeout set before there is a session waits in timeout_minutes_, and Adopt applies
 * it to whatever session this page later gets from Open or Renew.
 */
#include "script_host/session_object.h"

#include <cmath>

#include "platform/automation/hresult.h"
#include "platform/text/text.h"

namespace quarnix::script_host {
namespace {

enum Method { kContents, kRemove, kRemoveAll, kAbandon, kRenewId };

constexpr struct {
  const char* name;
  int method;
} kMethods[] = {
    {"Contents", kContents},   {"Item", kContents}, {"Remove", kRemove},
    {"RemoveAll", kRemoveAll}, {"Abandon", kAbandon}, {"RenewID", kRenewId},
};

// Folding ASCII letters makes names match regardless of case, so "Cart" and "CART" name one value.
std::string Key(std::string_view name) { return platform::FoldAscii(name); }

}  // namespace

SessionState::SessionState(std::string id, const SessionState& from) : id_(std::move(id)) {
  // Only from's lock is taken, since this object is still being built. abandoned_ is not copied
  // and last_used_ starts at now, so the copy begins live.
  std::lock_guard lock(from.mutex_);
  values_ = from.values_;
  timeout_minutes_ = from.timeout_minutes_;
}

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
  // The comparison is strict: with a 20-minute timeout, a session idle for exactly 20 minutes has
  // not yet ended.
  return abandoned_ || now - last_used_ > std::chrono::minutes(timeout_minutes_);
}

void SessionState::Touch(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  last_used_ = now;
}

SessionState* SessionObject::Existing() {
  // source_ is asked at most once per page: looked_ remembers a miss, and state_ keeps a hit.
  if (!state_ && !looked_) {
    looked_ = true;
    if (std::shared_ptr<SessionState> current = source_->Current()) Adopt(std::move(current));
  }
  return state_.get();
}

SessionState& SessionObject::Opened() {
  if (SessionState* existing = Existing()) return *existing;
  return Adopt(source_->Open());
}

SessionState& SessionObject::Adopt(std::shared_ptr<SessionState> state) {
  // A null session from the source means no session can be started, which is raised as
  // E_OUTOFMEMORY.
  if (!state) {
    throw ScriptError("Session: the server keeps as many sessions as it can; no new one can be "
                      "started now", automation::E_OUTOFMEMORY);
  }
  state_ = std::move(state);
  // A Timeout the page set earlier overrides the session's own timeout.
  if (timeout_minutes_) state_->set_timeout_minutes(*timeout_minutes_);
  return *state_;
}

ScriptValue SessionObject::Get(std::string_view name) {
  // Method names are tried first. A value stored as "Remove" therefore reads as the method through
  // Session.Remove, but as the value through Session("Remove").
  for (const auto& method : kMethods) {
    if (platform::EqualsNoCase(method.name, name)) return ScriptValue::Method(method.method);
  }
  SessionState* const state = Existing();
  if (platform::EqualsNoCase(name, "SessionID")) return ScriptValue(state ? state->id() : "");
  if (platform::EqualsNoCase(name, "Timeout")) {
    const int minutes = state ? state->timeout_minutes()
                              : timeout_minutes_.value_or(source_->default_timeout_minutes());
    return ScriptValue(static_cast<double>(minutes));
  }
  if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
  return state ? state->Value(name).value_or(ScriptValue()) : ScriptValue();
}

void SessionObject::Put(std::string_view name, const ScriptValue& value) {
  if (platform::EqualsNoCase(name, "Timeout")) {
    // Only number values count, so the text "20" becomes 0 and throws. 1440 is one day.
    const double minutes = value.kind() == ScriptValue::Kind::kNumber ? value.number() : 0;
    if (!(minutes >= 1 && minutes <= 24 * 60) || minutes != std::trunc(minutes)) {
      throw ScriptError("Session.Timeout: the timeout must be a whole number of minutes from 1 "
                        "to 1440", automation::E_INVALIDARG);
    }
    // Kept on the page even without a session, so a session opened later still receives it through
    // Adopt.
    timeout_minutes_ = static_cast<int>(minutes);
    if (SessionState* state = Existing()) state->set_timeout_minutes(*timeout_minutes_);
    return;
  }
  switch (value.kind()) {
    case ScriptValue::Kind::kUndefined:
    case ScriptValue::Kind::kNull:
    case ScriptValue::Kind::kBoolean:
    case ScriptValue::Kind::kNumber:
    case ScriptValue::Kind::kText:
      // Storing a value is the only path in this object that goes through Opened and so may start
      // a session.
      Opened().SetValue(name, value);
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
  SessionState* const state = Existing();
  // Reads through Existing, so a page that only reads never starts a session.
  return state ? state->Value(PageText(args[0])).value_or(ScriptValue()) : ScriptValue();
}

ScriptValue SessionObject::CallMethod(int id, std::span<const ScriptValue> args) {
  // Contents skips the lookup here because Call makes its own.
  SessionState* const state = id == kContents ? nullptr : Existing();
  switch (id) {
    case kContents:
      return Call(args);
    case kRemove:
      if (state && !args.empty()) state->Remove(PageText(args[0]));
      return ScriptValue();
    case kRemoveAll:
      if (state) state->RemoveAll();
      return ScriptValue();
    case kAbandon:
      if (state) state->Abandon();
      return ScriptValue();
    case kRenewId:
      // Goes through Adopt, so RenewID throws when no session can be started, and this page's
      // Timeout carries over to the renewed session.
      Adopt(source_->Renew());
      return ScriptValue();
    default:
      return CallPrimitiveMethod(*this, id);
  }
}

}  // namespace quarnix::script_host
