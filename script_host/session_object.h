// The Session object: values a visitor's pages keep between requests, in memory, for as long as
// the session lives (Timeout minutes after its last request, 20 by default). A page reads a
// value with Session("name") or Session.name and stores one with Session.name = value; only
// plain values (text, numbers, booleans, null) can be kept, since a page's objects end with
// the page. Session.Remove(name), Session.RemoveAll(), Session.Abandon() (the session ends
// after this page), Session.SessionID and Session.Timeout work as in ASP.
//
// A session starts when a page first stores a value, never for a page that only reads (or
// removes, abandons, or sets Timeout, which then applies to a session this page starts): pages
// that every visitor reads cannot fill the server with sessions. Without a session a value
// reads as undefined and SessionID as "".
//
// Session.RenewID() gives the session a new identifier, keeping its values and giving it a new
// RequestToken, and ends the old identifier (a new session when there was none). A page calls
// it when a visitor logs in, so that an identifier someone else planted in the visitor's
// browser never becomes a session with a login.
//
// Requests of one visitor may run at once on different threads: every access takes the
// session's lock.
#pragma once

#include <chrono>
#include <typeinfo>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "script_host/page_object.h"

namespace quarnix::script_host {

class SessionState {
 public:
  SessionState(std::string id, int timeout_minutes)
      : id_(std::move(id)), timeout_minutes_(timeout_minutes) {}
  // The session `from` under the identifier `id`: its values and timeout.
  SessionState(std::string id, const SessionState& from);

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

// The visitor's sessions as the server keeps them, for one request.
class SessionSource {
 public:
  virtual ~SessionSource() = default;
  // The live session the request named; null when there is none. Starts nothing.
  virtual std::shared_ptr<SessionState> Current() = 0;
  // The visitor's session, started when there is none; null when no new one can be started.
  virtual std::shared_ptr<SessionState> Open() = 0;
  // The visitor's session under a new identifier, its old one ended (a new session when there
  // was none); null when no new one can be started.
  virtual std::shared_ptr<SessionState> Renew() = 0;
  // The timeout of a new session, in minutes.
  virtual int default_timeout_minutes() const = 0;
};

class SessionObject : public PageObject {
 public:
  explicit SessionObject(SessionSource* source) : source_(source) {}

  ScriptValue Get(std::string_view name) override;
  const void* MethodSet() const override { return &typeid(SessionObject); }
  void Put(std::string_view name, const ScriptValue& value) override;
  ScriptValue Call(std::span<const ScriptValue> args) override;
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override;

 private:
  // The session, if the visitor has one; null otherwise.
  SessionState* Existing();
  // The session, started when there is none; throws when none can be started.
  SessionState& Opened();
  // Keeps a session that `source_` gave, with the Timeout this page set.
  SessionState& Adopt(std::shared_ptr<SessionState> state);

  SessionSource* const source_;
  std::shared_ptr<SessionState> state_;
  bool looked_ = false;
  std::optional<int> timeout_minutes_;  // set by this page before it had a session
};

}  // namespace quarnix::script_host
