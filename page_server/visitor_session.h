// One request's view of the visitor's session (script_host/session_object.h): the session the
// request's cookie names, if it lives, and a new one only when the page stores a value or
// renews the identifier. Afterwards it says which cookie the answer carries.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "page_server/session_store.h"
#include "script_host/session_object.h"

namespace quarnix::page_server {

// The name of the cookie that carries the session's identifier.
inline constexpr std::string_view kSessionCookie = "QUARNIXSESSIONID";

class VisitorSession : public script_host::SessionSource {
 public:
  // The visitor at `remote_addr`, of the site `site`, whose cookie named `id` ("" for none).
  // New sessions are counted by the visitor's network (platform/socket/client_network.h).
  VisitorSession(SessionStore* store, std::string site, std::string remote_addr,
                 const std::string& id, int default_timeout_minutes);

  std::shared_ptr<script_host::SessionState> Current() override { return session_; }
  std::shared_ptr<script_host::SessionState> Open() override;
  std::shared_ptr<script_host::SessionState> Renew() override;
  int default_timeout_minutes() const override { return default_timeout_minutes_; }

  // Whether the page wanted a new session and none could be started.
  bool refused() const { return refused_; }
  // After the page: forgets the session if the page abandoned it.
  void Finish();
  // The Set-Cookie value that hands the visitor a new identifier, if the page started or
  // renewed a session; Secure when the request came over HTTPS.
  std::optional<std::string> NewCookie(bool https) const;

 private:
  SessionStore* const store_;
  const std::string site_;
  const std::string remote_addr_;
  const int default_timeout_minutes_;
  std::shared_ptr<script_host::SessionState> session_;
  bool new_identifier_ = false;
  bool refused_ = false;
};

}  // namespace quarnix::page_server
