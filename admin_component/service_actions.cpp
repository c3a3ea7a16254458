/*
 * Carries out QuarnixBox's four service members on the platform service manager.
 * ReadServiceSettings takes the two folders and the wait bound from the vendor registry key, and
 * each work function then opens the manager and the service through WithService and runs a lambda
 * on the service handle. A status change finds its StatusRule, reads the current settled state and
 * returns at once when the rule says nothing needs doing. Otherwise it sends the request and polls
 * through the pending state until the target is reached or the bound runs out. Startup changes and
 * reads map action numbers, start types and words through StartupRule.
 */
#include "admin_component/service_actions.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "platform/service_control/service_control.h"
#include "shared/registry_store.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using platform::ServiceHandle;
using platform::ServiceManager;
using platform::ServiceStatus;

constexpr std::string_view kDefaultDefinitionsFolder = "/etc/sv";
constexpr std::string_view kDefaultSupervisedFolder = "/etc/service";
constexpr long kDefaultWaitSeconds = 30;
constexpr long kLongestWaitSeconds = 86400;
// The frame's check lets no other action through; a call that bypassed it gets its message.
constexpr const char* kInvalidServiceActionMessage = "Invalid action to be performed on service";

// One row per status action: the two states in which the action counts as already done, the
// pending state its request passes through, the state it must end in and the text it reports on
// failure.
struct StatusRule {
  int action;
  int nothing_to_do[2];  // 0 fills an unused place
  int pending;
  int target;
  const char* failure;
};

// Start does nothing on a paused service and Continue does nothing on a stopped one, so a paused
// service runs again only through Continue; Stop counts only the stopped state as done.
constexpr StatusRule kStatusRules[] = {
    {kServiceActionStart, {platform::SERVICE_RUNNING, platform::SERVICE_PAUSED},
     platform::SERVICE_START_PENDING, platform::SERVICE_RUNNING, "Unable to start service"},
    {kServiceActionStop, {platform::SERVICE_STOPPED, 0},
     platform::SERVICE_STOP_PENDING, platform::SERVICE_STOPPED, "Unable to stop service"},
    {kServiceActionPause, {platform::SERVICE_PAUSED, platform::SERVICE_STOPPED},
     platform::SERVICE_PAUSE_PENDING, platform::SERVICE_PAUSED, "Unable to pause service"},
    {kServiceActionContinue, {platform::SERVICE_RUNNING, platform::SERVICE_STOPPED},
     platform::SERVICE_CONTINUE_PENDING, platform::SERVICE_RUNNING, "Unable to continue service"},
};

struct StartupRule {
  int action;
  const char* word;
  int start_type;
};

constexpr StartupRule kStartupRules[] = {
    {kServiceActionAutomatic, "Automatic", platform::SERVICE_AUTO_START},
    {kServiceActionManual, "Manual", platform::SERVICE_DEMAND_START},
    {kServiceActionDisabled, "Disabled", platform::SERVICE_DISABLED},
};

std::string ErrorText(int code) { return shared::SystemHelpers::ErrorText(code); }

// A missing value and an empty value both give the fallback, as the settings test checks for the
// supervised folder.
std::string ReadFolder(std::string_view value_name, std::string_view fallback) {
  std::string folder;
  if (!shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, value_name,
                                         &folder) ||
      folder.empty()) {
    return std::string(fallback);
  }
  return folder;
}

// Opens the manager and the service with full access, runs the work on the service and closes
// both (nothing here can fail to close). The first failure's system text, else the work's text.
template <typename Work>
std::string WithService(const ServiceSettings& settings, std::string_view service_name, Work work) {
  ServiceManager manager;
  // The manager open also receives both folders and the wait bound.
  if (const int code = manager.Open(settings.definitions_folder, settings.supervised_folder,
                                    settings.wait_bound);
      code != 0) {
    return ErrorText(code);
  }
  ServiceHandle service;
  if (const int code = service.Open(manager, service_name); code != 0) return ErrorText(code);
  return work(service);
}

// The status query: a settled state, or the message for a pending one.
std::string QueryState(ServiceHandle& service, int* state) {
  ServiceStatus status;
  if (const int code = service.QueryStatus(&status); code != 0) return ErrorText(code);
  // Any state outside the three settled ones, such as a start still pending, is refused with the
  // status message, so no action is sent to a service that is still changing state.
  if (status.current_state != platform::SERVICE_STOPPED &&
      status.current_state != platform::SERVICE_RUNNING &&
      status.current_state != platform::SERVICE_PAUSED) {
    return kUnableToGetStatusMessage;
  }
  *state = status.current_state;
  return "";
}

std::string Request(ServiceHandle& service, int action) {
  int code = 0;
  switch (action) {
    case kServiceActionStart: code = service.Start(); break;
    case kServiceActionStop: code = service.Control(platform::SERVICE_CONTROL_STOP); break;
    case kServiceActionPause: code = service.Control(platform::SERVICE_CONTROL_PAUSE); break;
    // Continue is the default: SetServiceStatusWork has already matched the action to one of the
    // four rules, so no other action reaches this switch.
    default: code = service.Control(platform::SERVICE_CONTROL_CONTINUE); break;
  }
  return code == 0 ? "" : ErrorText(code);
}

// Waits while the service is in the rule's pending state, for at most `bound`; a service still
// pending then has not reached the target either.
std::string AwaitTarget(ServiceHandle& service, const StatusRule& rule,
                        std::chrono::milliseconds bound) {
  // The deadline is fixed once, before the first query, so the whole wait is bounded and not each
  // sleep.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  ServiceStatus status;
  for (;;) {
    if (const int code = service.QueryStatus(&status); code != 0) return ErrorText(code);
    // Leaving the pending state ends the wait at once, whatever state the service lands in; only
    // the rule's target counts as success.
    if (status.current_state != rule.pending) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const auto hint = std::chrono::milliseconds(status.wait_hint_milliseconds);
    // Sleeps for the service's wait hint, but never past the deadline: with 20 s left and a 3000
    // ms hint it sleeps 3 s, and with 500 ms left it sleeps 500 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(hint, deadline - now));
  }
  // When the deadline passes, the last status read decides, so a service still pending fails with
  // the rule's text.
  return status.current_state == rule.target ? "" : rule.failure;
}

}  // namespace

ServiceSettings ReadServiceSettings() {
  ServiceSettings settings;
  settings.definitions_folder = ReadFolder(shared::kServiceDefinitionsFolder, kDefaultDefinitionsFolder);
  settings.supervised_folder = ReadFolder(shared::kSupervisedServicesFolder, kDefaultSupervisedFolder);
  std::string seconds;
  long wait_seconds = kDefaultWaitSeconds;
  if (shared::RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey,
                                       shared::kServiceWaitSeconds, &seconds)) {
    // The stored digits are parsed with strtol: a result of 0 falls back to 30 seconds, and
    // anything above 86400 is clamped, so "100000" gives one day.
    wait_seconds = std::strtol(seconds.c_str(), nullptr, 10);
    if (wait_seconds == 0) wait_seconds = kDefaultWaitSeconds;
    wait_seconds = std::min(wait_seconds, kLongestWaitSeconds);
  }
  // The seconds are converted to milliseconds; this bound goes both to the manager open and to the
  // wait for the target.
  settings.wait_bound = std::chrono::seconds(wait_seconds);
  return settings;
}

std::string SetServiceStatusWork(const ServiceSettings& settings, std::string_view service_name,
                                 int action) {
  const StatusRule* rule = nullptr;
  // The last matching row wins, and each action appears in one row only, so at most one row
  // matches.
  for (const StatusRule& candidate : kStatusRules) {
    if (candidate.action == action) rule = &candidate;
  }
  // Startup actions and any other number end here, without the manager ever being opened.
  if (rule == nullptr) return kInvalidServiceActionMessage;
  return WithService(settings, service_name, [&](ServiceHandle& service) -> std::string {
    int state = 0;
    if (std::string error = QueryState(service, &state); !error.empty()) return error;
    // This check comes before any request, so a pause on a stopped service sends nothing at all.
    if (state == rule->nothing_to_do[0] || state == rule->nothing_to_do[1]) return "";
    if (std::string error = Request(service, action); !error.empty()) return error;
    return AwaitTarget(service, *rule, settings.wait_bound);
  });
}

std::string SetServiceStartupWork(const ServiceSettings& settings, std::string_view service_name,
                                  int action) {
  const StartupRule* rule = nullptr;
  for (const StartupRule& candidate : kStartupRules) {
    if (candidate.action == action) rule = &candidate;
  }
  if (rule == nullptr) return kInvalidServiceActionMessage;
  return WithService(settings, service_name, [&](ServiceHandle& service) -> std::string {
    // No wait follows, because the start type is a setting, not a change of state.
    const int code = service.ChangeStartType(rule->start_type);
    return code == 0 ? "" : ErrorText(code);
  });
}

std::string GetServiceStatusWork(const ServiceSettings& settings, std::string_view service_name,
                                 std::string* word) {
  return WithService(settings, service_name, [&](ServiceHandle& service) -> std::string {
    int state = 0;
    if (std::string error = QueryState(service, &state); !error.empty()) return error;
    *word = state == platform::SERVICE_STOPPED   ? "Stop"
            : state == platform::SERVICE_RUNNING ? "Start"
                                                 : "Pause";
    return "";
  });
}

std::string GetServiceStartupWork(const ServiceSettings& settings, std::string_view service_name,
                                  std::string* word) {
  return WithService(settings, service_name, [&](ServiceHandle& service) -> std::string {
    int start_type = 0;
    if (const int code = service.QueryStartType(&start_type); code != 0) return ErrorText(code);
    // A start type matching none of the three rows gives the unable-to-get-startup text rather
    // than a guessed word.
    for (const StartupRule& rule : kStartupRules) {
      if (rule.start_type == start_type) {
        *word = rule.word;
        return "";
      }
    }
    return kUnableToGetStartupMessage;
  });
}

}  // namespace quarnix::admin
