#include "admin_component/login_throttle.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/errors/error_text.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using platform::RegistryValue;

constexpr std::int64_t kFirstDelaySeconds = 1;
// Keeps `failures + 1` in AfterFailure far below the int limit.
constexpr int kMostFailures = 1 << 20;  // counted no further
// The record that counts every client beyond max_clients.
constexpr std::string_view kOtherClients = "*";

std::string ThrottleKey() { return std::string(shared::kVendorKey) + "\\LoginThrottle"; }

// The whole text must be a number in [low, high], else `fallback`: "2x" leaves text unread, "" and
// " 5" fail to parse because from_chars skips no spaces, and "1001" is above 1000.
int Setting(const char* variable, int low, int high, int fallback) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return fallback;
  const std::string_view value(text);
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  return error == std::errc() && end == value.data() + value.size() && number >= low &&
                 number <= high
             ? number
             : fallback;
}

std::int64_t LockoutSeconds(const LoginThrottleSettings& settings) {
  // Widened before multiplying; the largest allowed setting, 1440 minutes, gives 86400 s.
  return std::int64_t{settings.lockout_minutes} * 60;
}

// "failures next_try last_failure"; a malformed record counts as none.
LoginRecord ParseRecord(std::string_view data) {
  // Spaces before each field are skipped and text after the third is ignored. A missing or
  // non-numeric field yields a zero record, so the client starts again from no failures.
  // `failures` is clamped to [0, kMostFailures].
  const std::string text = platform::TextOfStringData(data);
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  std::int64_t fields[3] = {};
  for (std::int64_t& field : fields) {
    while (at < end && *at == ' ') ++at;
    const auto [next, error] = std::from_chars(at, end, field);
    if (error != std::errc()) return LoginRecord();
    at = next;
  }
  LoginRecord record;
  record.failures = static_cast<int>(std::clamp<std::int64_t>(fields[0], 0, kMostFailures));
  record.next_try = fields[1];
  record.last_failure = fields[2];
  return record;
}

std::string RecordData(const LoginRecord& record) {
  return platform::StringData(std::to_string(record.failures) + " " +
                              std::to_string(record.next_try) + " " +
                              std::to_string(record.last_failure));
}

}  // namespace

LoginThrottleSettings LoginThrottleSettingsFromEnvironment() {
  LoginThrottleSettings settings;
  settings.free_failures = Setting("QUARNIX_LOGIN_FREE_FAILURES", 0, 1000, settings.free_failures);
  settings.lockout_failures =
      Setting("QUARNIX_LOGIN_LOCKOUT_FAILURES", 1, 1000, settings.lockout_failures);
  settings.lockout_minutes =
      Setting("QUARNIX_LOGIN_LOCKOUT_MINUTES", 1, 24 * 60, settings.lockout_minutes);
  return settings;
}

std::int64_t SecondsToWait(const LoginRecord& record, std::int64_t now) {
  return std::max<std::int64_t>(record.next_try - now, 0);
}

LoginRecord AfterFailure(const LoginRecord& record, std::int64_t now,
                         const LoginThrottleSettings& settings) {
  LoginRecord after = record;
  // With the defaults (3 free, lockout at 10, 900 s): failures 1 to 3 wait 0; failure 4 is delayed
  // 1 and waits 1 s; failure 9 is delayed 6 and waits 32 s; failure 10 reaches the lockout and
  // waits 900 s.
  after.failures = std::min(record.failures + 1, kMostFailures);
  after.last_failure = now;
  const std::int64_t lockout = LockoutSeconds(settings);
  const int delayed = after.failures - settings.free_failures;  // the n-th delayed failure
  std::int64_t wait = 0;
  if (after.failures >= settings.lockout_failures) {
    wait = lockout;
  } else if (delayed > 0) {
    // Doubling from the first delay; past 30 doublings any lockout is shorter.
    wait = delayed > 30 ? lockout : std::min(kFirstDelaySeconds << (delayed - 1), lockout);
  }
  // Taking the max means a failure never shortens a wait the record already has.
  after.next_try = std::max(record.next_try, now + wait);
  return after;
}

bool Forgotten(const LoginRecord& record, std::int64_t now, const LoginThrottleSettings& settings) {
  // Both conditions must hold: a record locked out for longer than `lockout_minutes` stays until
  // its `next_try`, even though its last failure is old enough.
  return now >= record.next_try && now - record.last_failure >= LockoutSeconds(settings);
}

std::string AdmitLoginAttempt(const std::string& client, std::int64_t now,
                              const LoginThrottleSettings& settings, LoginRecord* record) {
  std::int64_t wait = 0;
  // The callback runs on the key's values as a list. It returns true only after it has rewritten
  // the client's record.
  const int code = platform::RegistryUpdateValues(
      shared::kVendorRoot, ThrottleKey(), [&](std::vector<RegistryValue>* values) {
        // Dropping forgotten records first frees room under `max_clients` for new clients.
        std::erase_if(*values, [&](const RegistryValue& value) {
          return Forgotten(ParseRecord(value.data), now, settings);
        });
        auto mine = std::find_if(values->begin(), values->end(), [&](const RegistryValue& value) {
          return platform::EqualsNoCase(value.name, client);
        });
        if (mine == values->end()) {
          // The "*" record, once present, also counts toward `max_clients`. Example with
          // `max_clients` 2: after .1 and .2 are held, .3 and then .4 both land in "*".
          const std::string name =
              values->size() < settings.max_clients ? client : std::string(kOtherClients);
          mine = std::find_if(values->begin(), values->end(), [&](const RegistryValue& value) {
            return platform::EqualsNoCase(value.name, name);
          });
          if (mine == values->end()) {
            // A new record starts at zero failures, so SecondsToWait gives 0 and the first try
            // goes ahead.
            values->push_back({name, platform::kRegSz, RecordData(LoginRecord())});
            mine = values->end() - 1;
          }
        }
        const LoginRecord current = ParseRecord(mine->data);
        wait = SecondsToWait(current, now);
        // A waiting client's record is left as it is, and the seconds left go into the refusal
        // text.
        if (wait > 0) return false;
        *record = AfterFailure(current, now, settings);
        mine->data = RecordData(*record);
        return true;
      });
  // A registry failure's text is returned in place of both admitting and refusing.
  if (code != 0) return platform::ErrorText(code);
  if (wait > 0) {
    return "Too many wrong passwords from your address: try again in " + std::to_string(wait) +
           " s";
  }
  return "";
}

void ForgetLoginFailures(const std::string& client) {
  // Deletes only the value named `client`, so a client counted under "*" leaves that shared record
  // unchanged.
  platform::RegistryDeleteValue(shared::kVendorRoot, ThrottleKey(), client);
}

}  // namespace quarnix::admin
