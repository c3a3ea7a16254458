// The Session object: values a visitor's pages keep between requests, in memory, for as long as
// the session lives (Timeout minutes after its last request, 20 by default). A page reads a
// value with Session("name") or Session.name and stores one with Session.name = value; only
// plain values (text, numbers, booleans, null) can be kept, since a page's objects end with
// the page. Session.Remove(name), Session.RemoveAll(), Session.Abandon() (the session ends
// after this page), Session.SessionID and Session.Timeout work as in ASP.
//
// Requests of one visitor may run at once on different threads: every access takes the
// session's lock.
#pragma once

#include <chrono>
#include <typeinfo>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "script_host/page_object.h"

namespace quarnix::script_host {

class SessionState {
 public:
  SessionState(std::string id, int timeout_minutes)
      : id_(std::move(id)), timeout_minutes_(timeout_minutes) {}

  const std::string& id() const { return id_; }
  std::optional<ScriptValue> Value(std::string_view name) const;
  void SetValue(std::string_view name, const ScriptValue& value);
  void Remove(std::string_view name);
  void RemoveAll();
  int timeout_minutes() const;
  void set_timeout_minutes(int minutes);
  void Abandon();
  // Whether the session has been abandoned, or unused for longer than its timeout at `now`.
  bool Ended(std::chrono::steady_clock::time_point now) const;
  // A request of this session begins.
  void Touch(std::chrono::steady_clock::time_point now);

 private:
  const std::string id_;
  mutable std::mutex mutex_;
  // Keyed by the name with ASCII letters folded; the value keeps the name as first given.
  std::map<std::string, ScriptValue> values_;
  int timeout_minutes_;
  bool abandoned_ = false;
  std::chrono::steady_clock::time_point last_used_ = std::chrono::steady_clock::now();
};

// Gives the visitor's session: the one the request named, or a new one; null when no new one
// can be started. Called when the page first uses Session, so that a page that never does
// starts none.
using SessionOpener = std::function<std::shared_ptr<SessionState>()>;

class SessionObject : public PageObject {
 public:
  explicit SessionObject(SessionOpener open) : open_(std::move(open)) {}

  ScriptValue Get(std::string_view name) override;
  const void* MethodSet() const override { return &typeid(SessionObject); }
  void Put(std::string_view name, const ScriptValue& value) override;
  ScriptValue Call(std::span<const ScriptValue> args) override;
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override;

 private:
  SessionState& State();

  SessionOpener open_;
  std::shared_ptr<SessionState> state_;
};

}  // namespace quarnix::script_host
