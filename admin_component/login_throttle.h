// Wrong administrator passwords (a login's, a password change's old one), counted per client
// network (platform/socket/client_network.h) in the registry, where every process that serves
// the administration pages sees the same count. A client's first `free_failures` wrong passwords cost nothing; each further one makes
// it wait before its next try, 1 s and then twice as long each time; `lockout_failures` in a
// row lock it out for `lockout_minutes`. A client that waits is refused at once, with the time
// it has left, without its password being looked at: no page worker sleeps for it. A client
// forgets its failures after `lockout_minutes` without one, and at a successful login.
//
// Settings: QUARNIX_LOGIN_FREE_FAILURES (3), QUARNIX_LOGIN_LOCKOUT_FAILURES (10) and
// QUARNIX_LOGIN_LOCKOUT_MINUTES (15). At most `max_clients` clients are counted one by one
// (1000); while that many have failures, every other client is counted as one.
#pragma once

#include <cstdint>
#include <string>

namespace quarnix::admin {

struct LoginThrottleSettings {
  int free_failures = 3;
  int lockout_failures = 10;
  int lockout_minutes = 15;
  std::size_t max_clients = 1000;
};

// The settings, each from its environment variable when that holds a whole number in range
// (free failures 0 to 1000, lockout failures 1 to 1000, minutes 1 to 1440), else its default.
LoginThrottleSettings LoginThrottleSettingsFromEnvironment();

// One client's failures; times are seconds since the epoch.
struct LoginRecord {
  int failures = 0;
  std::int64_t next_try = 0;      // no try before this
  std::int64_t last_failure = 0;
};

// Seconds the client must still wait at `now`; 0 when it may try.
std::int64_t SecondsToWait(const LoginRecord& record, std::int64_t now);
// The record after one more wrong password at `now`.
LoginRecord AfterFailure(const LoginRecord& record, std::int64_t now,
                         const LoginThrottleSettings& settings);
// Whether the record is forgotten at `now`: no wait left and no failure for lockout_minutes.
bool Forgotten(const LoginRecord& record, std::int64_t now, const LoginThrottleSettings& settings);

// Admits one password try of `client` at `now`: "" when it may go ahead, the try then counted
// as wrong (in *record) until ForgetLoginFailures, so that tries made at once are all counted;
// otherwise the refusal, "Too many wrong passwords from your address: try again in N s", or a
// registry failure's text.
std::string AdmitLoginAttempt(const std::string& client, std::int64_t now,
                              const LoginThrottleSettings& settings, LoginRecord* record);
// The client logged in: its failures are forgotten.
void ForgetLoginFailures(const std::string& client);

}  // namespace quarnix::admin
