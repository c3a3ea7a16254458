// The service control manager on runit. A service named N is the folder N of the definitions
// folder holding a `run` program; it is supervised (by a runsv that runsvdir starts) while a
// link N to that folder stands in the supervised-services folder:
//   start type automatic  the link, and no `down` file in the service folder
//   start type demand     the link, and a `down` file (runsv then leaves it down at start)
//   start type disabled   no link
// States come from runsv's supervise/status; requests go through supervise/control. Failures
// An up service counts as running once its process is a second old and its `check` program, if
// it has one, reports it ready (runit's readiness convention). Failures
// are Windows error codes (ERROR_SERVICE_DOES_NOT_EXIST, ERROR_SERVICE_DISABLED, access denied,
// ...). A service name is one plain folder name: it never reaches a path outside the folders.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/service_control/runit_status.h"

namespace quarnix::platform {

// dwCurrentState
inline constexpr int SERVICE_STOPPED = 1;
inline constexpr int SERVICE_START_PENDING = 2;
inline constexpr int SERVICE_STOP_PENDING = 3;
inline constexpr int SERVICE_RUNNING = 4;
inline constexpr int SERVICE_CONTINUE_PENDING = 5;
inline constexpr int SERVICE_PAUSE_PENDING = 6;
inline constexpr int SERVICE_PAUSED = 7;

// ControlService requests
inline constexpr int SERVICE_CONTROL_STOP = 1;
inline constexpr int SERVICE_CONTROL_PAUSE = 2;
inline constexpr int SERVICE_CONTROL_CONTINUE = 3;

// Start types
inline constexpr int SERVICE_AUTO_START = 2;
inline constexpr int SERVICE_DEMAND_START = 3;
inline constexpr int SERVICE_DISABLED = 4;

// Windows caps service names at 256 characters.
inline constexpr std::size_t kMaxServiceNameLength = 256;

// A process younger than this is still starting: runsv itself counts a run that ends within a
// second as one that failed at once, and restarts it only after a pause.
inline constexpr std::chrono::seconds kServiceSettleTime{1};

struct ServiceStatus {
  int current_state = SERVICE_STOPPED;
  int wait_hint_milliseconds = 0;  // how long to wait before asking again while pending
};

// OpenSCManagerA with full access: both folders must exist, and the supervised-services folder
// must be writable by the caller (else access denied, 5). `pickup_bound` limits how long a
// start-type change waits for runsvdir to pick it up.
class ServiceManager {
 public:
  int Open(std::string_view definitions_folder, std::string_view supervised_folder,
           std::chrono::milliseconds pickup_bound);

  const std::string& definitions_folder() const { return definitions_folder_; }
  const std::string& supervised_folder() const { return supervised_folder_; }
  std::chrono::milliseconds pickup_bound() const { return pickup_bound_; }

 private:
  std::string definitions_folder_;
  std::string supervised_folder_;
  std::chrono::milliseconds pickup_bound_{0};
};

// OpenServiceA with full access and the calls on the opened service. The handle remembers the
// last request it made, so that a request the supervisor has not yet acted on reads as pending
// through this handle, and a start whose process ended at once reads as stopped (the handle
// then withdraws its start, so that runsv does not restart the service for ever).
class ServiceHandle {
 public:
  // ERROR_INVALID_NAME for a name that is not one plain folder name ("", ".", "..", a leading
  // ".", a "/" or a zero byte, more than 256 bytes); ERROR_SERVICE_DOES_NOT_EXIST when the
  // definitions folder holds no N/run; access denied when the service folder (or its control
  // pipe) is not writable by the caller.
  int Open(const ServiceManager& manager, std::string_view name);

  // QueryServiceStatus.
  int QueryStatus(ServiceStatus* status);
  // StartServiceA: ERROR_SERVICE_DISABLED without the link; ERROR_SERVICE_REQUEST_TIMEOUT when
  // no supervisor takes the request.
  int Start();
  // ControlService with SERVICE_CONTROL_STOP, _PAUSE or _CONTINUE.
  int Control(int control);
  // QueryServiceConfigA's start type.
  int QueryStartType(int* start_type);
  // ChangeServiceConfigA's start type; returns once the supervisor has picked the change up,
  // or ERROR_SERVICE_REQUEST_TIMEOUT after the manager's pick-up bound.
  int ChangeStartType(int start_type);

 private:
  struct Observation;
  Observation Observe() const;
  int Request(char command);
  int Withdraw();
  bool Linked() const;
  int WaitForPickup(bool supervised) const;

  std::string definition_;  // definitions folder + "/" + name
  std::string link_;        // supervised-services folder + "/" + name
  std::chrono::milliseconds pickup_bound_{0};
  char asked_ = 0;          // the last request sent, until the supervisor shows it seen
  RunitStatus asked_at_;    // the status read just before sending it
};

}  // namespace quarnix::platform
