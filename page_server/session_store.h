// The sessions of a page server, in memory. A session is found by the identifier its cookie
// carries together with the folder of the site (or virtual directory) it was made for, so an
// identifier taken to another site finds nothing there. Identifiers are 128 random bits from
// the system's random source, as 32 hexadecimal digits. A session that is abandoned or has
// not been used for its timeout is gone: a request carrying its identifier gets a new one.
//
// A new session starts with one value, Session("RequestToken"): another 128 random bits, which
// pages that change things ask forms to send back, so that no other site can make a visitor's
// browser post to them (the session cookie alone travels with any request).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "script_host/session_object.h"

namespace quarnix::page_server {

inline constexpr std::string_view kRequestTokenName = "RequestToken";

class SessionStore {
 public:
  SessionStore(int timeout_minutes, std::size_t max_sessions)
      : timeout_minutes_(timeout_minutes), max_sessions_(max_sessions) {}

  // The live session of `site` with this identifier, its last use now; null when there is none.
  std::shared_ptr<script_host::SessionState> Find(const std::string& site, const std::string& id);
  // A new session of `site`; null when `max_sessions` are live.
  std::shared_ptr<script_host::SessionState> Start(const std::string& site);
  // Forgets the session when its page abandoned it.
  void Close(const std::string& site, const script_host::SessionState& session);

 private:
  void RemoveEnded(std::chrono::steady_clock::time_point now);

  const int timeout_minutes_;
  const std::size_t max_sessions_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<script_host::SessionState>> sessions_;
  std::chrono::steady_clock::time_point next_sweep_;
};

}  // namespace quarnix::page_server
