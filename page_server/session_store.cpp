/*
 * Keeps every site's sessions in one map keyed by site and identifier, with a count of entries per
 * client address beside it, both guarded by one mutex. Start and Renew both go through Add, which
 * sweeps ended sessions when due, checks the two limits and stores the new session. Erase is the
 * only path that removes an entry, and it keeps the address counts in step. Find checks for expiry
 * when asked and refreshes the last use on each hit.
 */
#include "page_server/session_store.h"

#include <random>

namespace quarnix::page_server {
namespace {

using script_host::ScriptValue;
using script_host::SessionState;

// Builds 32 hex digits from four 32-bit draws, high nibble first: shifts 28 down to 0 give eight
// digits per word, so 4 × 8 = 32. The mutex serialises use of the shared random_device.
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

// A newline separates site and identifier so the pair forms one key; identifiers are hex digits
// and hold no newline.
std::string Key(const std::string& site, const std::string& id) { return site + '\n' + id; }

}  // namespace

std::shared_ptr<SessionState> SessionStore::Find(const std::string& site, const std::string& id) {
  if (id.empty()) return nullptr;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(Key(site, id));
  // An ended session still in the map counts as missing here but is left for the sweep to remove.
  if (found == sessions_.end() || found->second.session->Ended(now)) return nullptr;
  found->second.session->Touch(now);
  return found->second.session;
}

std::shared_ptr<SessionState> SessionStore::Start(const std::string& site,
                                                  const std::string& address) {
  std::lock_guard lock(mutex_);
  return Add(site, address, [this](std::string id) {
    return std::make_shared<SessionState>(std::move(id), timeout_minutes_);
  });
}

std::shared_ptr<SessionState> SessionStore::Renew(const std::string& site,
                                                  const std::string& address,
                                                  const SessionState* old) {
  std::lock_guard lock(mutex_);
  if (old != nullptr) {
    if (const auto found = sessions_.find(Key(site, old->id())); found != sessions_.end()) {
      Erase(found);
    }
  }
  // The lambda runs inside Add with the mutex held, after the old entry has already been erased,
  // so the new session copies `*old` under a fresh identifier.
  return Add(site, address, [this, old](std::string id) {
    return old != nullptr ? std::make_shared<SessionState>(std::move(id), *old)
                          : std::make_shared<SessionState>(std::move(id), timeout_minutes_);
  });
}

void SessionStore::Close(const std::string& site, const SessionState& session) {
  std::lock_guard lock(mutex_);
  if (const auto found = sessions_.find(Key(site, session.id())); found != sessions_.end()) {
    Erase(found);
  }
}

std::shared_ptr<SessionState> SessionStore::Add(
    const std::string& site, const std::string& address,
    const std::function<std::shared_ptr<SessionState>(std::string id)>& make) {
  const auto now = std::chrono::steady_clock::now();
  const auto over_a_limit = [&] {
    const auto from_address = per_address_.find(address);
    return sessions_.size() >= max_sessions_ ||
           (from_address != per_address_.end() && from_address->second >= max_per_address_);
  };
  // Ended sessions are looked for once a minute, not at every new session: a stream of
  // visitors without a cookie would otherwise scan them all every time. Over a limit they are
  // looked for at once, though at most once a second, however many visitors are refused.
  if (now - last_sweep_ >= std::chrono::minutes(1) ||
      (over_a_limit() && now - last_sweep_ >= std::chrono::seconds(1))) {
    RemoveEnded(now);
    last_sweep_ = now;
  }
  // Checked again after a sweep, which may have freed room.
  if (over_a_limit()) return nullptr;
  std::shared_ptr<SessionState> session = make(NewIdentifier());
  // Each new session, renewed ones included, gets its own token, drawn separately from its
  // identifier.
  session->SetValue(kRequestTokenName, ScriptValue(NewIdentifier()));
  sessions_[Key(site, session->id())] = Entry{session, address};
  ++per_address_[address];
  return session;
}

SessionStore::Entries::iterator SessionStore::Erase(Entries::iterator entry) {
  const auto count = per_address_.find(entry->second.address);
  // The address is dropped once its count reaches zero, so per_address_ only holds addresses that
  // still have entries.
  if (count != per_address_.end() && --count->second == 0) per_address_.erase(count);
  return sessions_.erase(entry);
}

void SessionStore::RemoveEnded(std::chrono::steady_clock::time_point now) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    // Erase returns the following iterator, which keeps the loop valid while entries are removed.
    it = it->second.session->Ended(now) ? Erase(it) : std::next(it);
  }
}

}  // namespace quarnix::page_server
