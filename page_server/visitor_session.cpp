/*
 * Tracks one request's session. The constructor looks up the session the cookie names, Open starts
 * one only when asked, and Renew swaps in a new identifier. Finish and NewCookie report the
 * outcome after the page has run.
 */
#include "page_server/visitor_session.h"

#include "platform/socket/client_network.h"

namespace quarnix::page_server {

// session_ is declared after store_ and site_, so both are already set when Find runs with them.
VisitorSession::VisitorSession(SessionStore* store, std::string site, std::string remote_addr,
                               const std::string& id, int default_timeout_minutes)
    : store_(store),
      site_(std::move(site)),
      remote_addr_(std::move(remote_addr)),
      default_timeout_minutes_(default_timeout_minutes),
      session_(store_->Find(site_, id)) {}

std::shared_ptr<script_host::SessionState> VisitorSession::Open() {
  if (session_) return session_;
  session_ = store_->Start(site_, platform::ClientNetwork(remote_addr_));
  // A started session means a cookie must be sent; a null one marks the request as refused.
  new_identifier_ = session_ != nullptr;
  refused_ = !new_identifier_;
  return session_;
}

std::shared_ptr<script_host::SessionState> VisitorSession::Renew() {
  std::shared_ptr<script_host::SessionState> renewed =
      store_->Renew(site_, platform::ClientNetwork(remote_addr_), session_.get());
  if (!renewed) {
    refused_ = true;
    if (session_) session_->Abandon();  // its identifier was ended all the same
    return nullptr;
  }
  session_ = std::move(renewed);
  new_identifier_ = true;
  return session_;
}

void VisitorSession::Finish() {
  // Only a session whose Ended reports true at this moment is closed in the store; a living one is
  // kept.
  if (session_ && session_->Ended(std::chrono::steady_clock::now())) store_->Close(site_, *session_);
}

std::optional<std::string> VisitorSession::NewCookie(bool https) const {
  if (!new_identifier_ || !session_) return std::nullopt;
  return std::string(kSessionCookie) + "=" + session_->id() +
         "; Path=/; HttpOnly; SameSite=Strict" + (https ? "; Secure" : "");
}

}  // namespace quarnix::page_server
