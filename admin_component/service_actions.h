// The work of QuarnixBox's four service members (SetServiceStatus, SetServiceStartup,
// GetServiceStatus, GetServiceStartup) on the platform's service control manager: the action
// words, the nothing-to-do table, the bounded wait through the pending states, and the result
// words. Every function returns the call's error text ("" on success); the frame has stored the
// service name and the parsed action, passed the gate and checked both before it calls one.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quarnix::admin {

// The values of the service action field (box_state.h) that the work acts on.
inline constexpr int kServiceActionStart = 1;
inline constexpr int kServiceActionStop = 2;
inline constexpr int kServiceActionPause = 3;
inline constexpr int kServiceActionContinue = 4;
inline constexpr int kServiceActionAutomatic = 5;
inline constexpr int kServiceActionManual = 6;
inline constexpr int kServiceActionDisabled = 7;

inline constexpr const char* kUnableToGetStatusMessage = "Unable to get current status for service";
inline constexpr const char* kUnableToGetStartupMessage = "Unable to get current startup for service";

// Where the services are and how long an action may wait for one; read at every call.
struct ServiceSettings {
  std::string definitions_folder;  // ServiceDefinitionsFolder, "/etc/sv" when missing or empty
  std::string supervised_folder;   // SupervisedServicesFolder, "/etc/service" likewise
  std::chrono::milliseconds wait_bound{30000};  // ServiceWaitSeconds, 30 when missing or 0
};
ServiceSettings ReadServiceSettings();

// SetServiceStatus: brings the service into the state of a status action (1 to 4).
std::string SetServiceStatusWork(const ServiceSettings& settings, std::string_view service_name,
                                 int action);
// SetServiceStartup: sets the start mode of a startup action (5 to 7).
std::string SetServiceStartupWork(const ServiceSettings& settings, std::string_view service_name,
                                  int action);
// GetServiceStatus: "Stop", "Start" or "Pause" into *word.
std::string GetServiceStatusWork(const ServiceSettings& settings, std::string_view service_name,
                                 std::string* word);
// GetServiceStartup: "Automatic", "Manual" or "Disabled" into *word.
std::string GetServiceStartupWork(const ServiceSettings& settings, std::string_view service_name,
                                  std::string* word);

}  // namespace quarnix::admin
