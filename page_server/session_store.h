// The sessions of a page server, in memory. A session is found by the identifier its cookie
// carries together with the folder of the site (or virtual directory) it was made for, so an
// identifier taken to another site finds nothing there. Identifiers are 128 random bits from
// the system's random source, as 32 hexadecimal digits. A session that is abandoned or has
// not been used for its timeout is gone: a request carrying its identifier gets a new one.
//
// At most `max_sessions` live at once over all sites, and at most `max_per_address` of them
// were started from one client address, so that one client cannot take them all.
//
// A new session starts with one value, Session("RequestToken"): another 128 random bits, which
// pages that change things ask forms to send back, so that no other site can make a visitor's
// browser post to them (the session cookie alone travels with any request).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "script_host/session_object.h"

namespace quarnix::page_server {

inline constexpr std::string_view kRequestTokenName = "RequestToken";

class SessionStore {
 public:
  SessionStore(int timeout_minutes, std::size_t max_sessions, std::size_t max_per_address)
      : timeout_minutes_(timeout_minutes),
        max_sessions_(max_sessions),
        max_per_address_(max_per_address) {}

  // The live session of `site` with this identifier, its last use now; null when there is none.
  std::shared_ptr<script_host::SessionState> Find(const std::string& site, const std::string& id);
  // A new session of `site` for the client at `address`; null when `max_sessions` are live or
  // `max_per_address` of them were started from `address`.
  std::shared_ptr<script_host::SessionState> Start(const std::string& site,
                                                   const std::string& address);
  // The session `old` (null: none) under a new identifier, with its values and a new request
  // token, for the client at `address`; the old identifier finds nothing any more. Null when
  // no session can be started.
  std::shared_ptr<script_host::SessionState> Renew(const std::string& site,
                                                   const std::string& address,
                                                   const script_host::SessionState* old);
  // Forgets the session when its page abandoned it.
  void Close(const std::string& site, const script_host::SessionState& session);

 private:
  struct Entry {
    std::shared_ptr<script_host::SessionState> session;
    std::string address;  // of the client that started it
  };
  using Entries = std::map<std::string, Entry>;

  // With mutex_ held: the new session under a fresh identifier, or null over a limit.
  std::shared_ptr<script_host::SessionState> Add(
      const std::string& site, const std::string& address,
      const std::function<std::shared_ptr<script_host::SessionState>(std::string id)>& make);
  Entries::iterator Erase(Entries::iterator entry);
  void RemoveEnded(std::chrono::steady_clock::time_point now);

  const int timeout_minutes_;
  const std::size_t max_sessions_;
  const std::size_t max_per_address_;
  std::mutex mutex_;
  Entries sessions_;
  std::map<std::string, std::size_t> per_address_;
  std::chrono::steady_clock::time_point last_sweep_;
};

}  // namespace quarnix::page_server
