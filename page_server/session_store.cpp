#include "page_server/session_store.h"

#include <random>

namespace quarnix::page_server {
namespace {

using script_host::ScriptValue;

std::string NewIdentifier() {
  static std::mutex mutex;
  static std::random_device source;  // the kernel's random source
  std::lock_guard lock(mutex);
  constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = source();
    for (int shift = 28; shift >= 0; shift -= 4) id += kDigits[(bits >> shift) & 0xf];
  }
  return id;
}

std::string Key(const std::string& site, const std::string& id) { return site + '\n' + id; }

}  // namespace

std::shared_ptr<script_host::SessionState> SessionStore::Find(const std::string& site,
                                                              const std::string& id) {
  if (id.empty()) return nullptr;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(Key(site, id));
  if (found == sessions_.end() || found->second->Ended(now)) return nullptr;
  found->second->Touch(now);
  return found->second;
}

std::shared_ptr<script_host::SessionState> SessionStore::Start(const std::string& site) {
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  // Ended sessions are looked for once a minute, not at every new session: a stream of
  // visitors without a cookie would otherwise scan them all every time.
  if (now >= next_sweep_ || sessions_.size() >= max_sessions_) {
    RemoveEnded(now);
    next_sweep_ = now + std::chrono::minutes(1);
  }
  if (sessions_.size() >= max_sessions_) return nullptr;
  auto session = std::make_shared<script_host::SessionState>(NewIdentifier(), timeout_minutes_);
  session->SetValue(kRequestTokenName, ScriptValue(NewIdentifier()));
  sessions_[Key(site, session->id())] = session;
  return session;
}

void SessionStore::Close(const std::string& site, const script_host::SessionState& session) {
  std::lock_guard lock(mutex_);
  sessions_.erase(Key(site, session.id()));
}

void SessionStore::RemoveEnded(std::chrono::steady_clock::time_point now) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    it = it->second->Ended(now) ? sessions_.erase(it) : std::next(it);
  }
}

}  // namespace quarnix::page_server
