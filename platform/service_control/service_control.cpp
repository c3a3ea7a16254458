/*
 * Maps service control manager requests onto runit. A service is a folder with a run program in
 * the definitions folder, and it is enabled by a symlink in the supervised folder.
 * ServiceManager::Open fixes both folders as absolute paths, and ServiceHandle::Open derives one
 * service's paths from them. Requests write one-byte commands to supervise/control and remember
 * the command with the status seen just before it. QueryStatus compares later status records with
 * that pair to tell an untaken request from a finished one. Start type is read from the link and a
 * down file.
 */
#include "platform/service_control/service_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/descriptor_io.h"
#include "platform/file_system/unique_fd.h"
#include "platform/service_control/readiness_check.h"

namespace quarnix::platform {
namespace {

// Given for every pending state; settled states get 0.
constexpr int kPendingWaitHintMilliseconds = 100;
constexpr std::chrono::milliseconds kPickupPoll{50};

bool ValidServiceName(std::string_view name) {
  // Refuses names that are empty, hidden or would reach outside the folder, such as "..", ".x" or
  // "a/b".
  return !name.empty() && name.size() <= kMaxServiceNameLength && name.front() != '.' &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// An absolute form of a configured folder, so that a link made to it works from anywhere.
std::string AbsoluteFolder(std::string_view folder) {
  std::string absolute(folder);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  if (!absolute.empty() && absolute.front() == '/') return absolute;
  char working[4096];
  // If the working folder cannot be read, the relative form is kept.
  if (getcwd(working, sizeof working) == nullptr) return absolute;
  return std::string(working) + "/" + absolute;
}

int FolderForWriting(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return LastErrorCode();
  if (!S_ISDIR(info.st_mode)) return kErrorDirectory;
  if (access(folder.c_str(), W_OK) != 0) return LastErrorCode();
  return kErrorSuccess;
}

// Whether a runsv holds the service's supervise/ok pipe open for reading. 0 or the error code.
int SupervisorPresent(const std::string& definition, bool* present) {
  // Opening a FIFO write-only and non-blocking fails with ENXIO when nothing holds it for reading,
  // which is how an absent runsv shows.
  UniqueFd ok(open((definition + "/supervise/ok").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  *present = ok.valid();
  // A missing pipe or supervise folder also means no supervisor rather than an error.
  if (ok.valid() || errno == ENXIO || errno == ENOENT || errno == ENOTDIR) return kErrorSuccess;
  return LastErrorCode();
}

std::int64_t UnixMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int ServiceManager::Open(std::string_view definitions_folder, std::string_view supervised_folder,
                         std::chrono::milliseconds pickup_bound) {
  // The paths are stored before any check, so they are set even when Open fails.
  definitions_folder_ = AbsoluteFolder(definitions_folder);
  supervised_folder_ = AbsoluteFolder(supervised_folder);
  pickup_bound_ = pickup_bound;
  // Tested on the arguments, since AbsoluteFolder turns an empty one into the working folder.
  if (definitions_folder.empty() || supervised_folder.empty()) return kErrorPathNotFound;
  struct stat info {};
  if (stat(definitions_folder_.c_str(), &info) != 0) return LastErrorCode();
  if (!S_ISDIR(info.st_mode)) return kErrorDirectory;
  return FolderForWriting(supervised_folder_);
}

struct ServiceHandle::Observation {
  bool supervised = false;  // a runsv is running for the service
  bool has_status = false;
  RunitStatus status;
};

int ServiceHandle::Open(const ServiceManager& manager, std::string_view name) {
  if (!ValidServiceName(name)) return kErrorInvalidName;
  definition_ = manager.definitions_folder() + "/" + std::string(name);
  link_ = manager.supervised_folder() + "/" + std::string(name);
  pickup_bound_ = manager.pickup_bound();
  // A request made through an earlier Open must not colour this service's status.
  asked_ = 0;
  struct stat info {};
  if (stat((definition_ + "/run").c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return kErrorServiceDoesNotExist;
  }
  if (access(definition_.c_str(), W_OK) != 0) return LastErrorCode();
  const std::string control = definition_ + "/supervise/control";
  // The control pipe exists only once runsv has run; if it does, the caller must be able to write
  // it.
  if (access(control.c_str(), F_OK) == 0 && access(control.c_str(), W_OK) != 0) {
    return LastErrorCode();
  }
  return kErrorSuccess;
}

ServiceHandle::Observation ServiceHandle::Observe() const {
  Observation seen;
  // An error while probing counts as no supervisor.
  if (SupervisorPresent(definition_, &seen.supervised) != kErrorSuccess) seen.supervised = false;
  UniqueFd fd(open((definition_ + "/supervise/status").c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return seen;
  std::string bytes;
  // A read error leaves has_status false, and ParseRunitStatus refuses any other length.
  if (ReadToEnd(fd.get(), kRunitStatusSize, &bytes) != kErrorSuccess) return seen;
  seen.has_status = ParseRunitStatus(bytes, &seen.status);
  return seen;
}

bool ServiceHandle::Linked() const {
  struct stat linked {};
  struct stat defined {};
  if (stat(link_.c_str(), &linked) != 0 || stat(definition_.c_str(), &defined) != 0) return false;
  // Same device and inode means link_ leads to this very definition folder.
  return linked.st_dev == defined.st_dev && linked.st_ino == defined.st_ino;
}

int ServiceHandle::QueryStatus(ServiceStatus* status) {
  const Observation seen = Observe();
  const RunitStatus& s = seen.status;
  int state = SERVICE_STOPPED;
  if (!seen.supervised) {
    // Nobody supervises it yet: what runsv will do once runsvdir starts one.
    const bool will_start = Linked() && access((definition_ + "/down").c_str(), F_OK) != 0;
    state = will_start ? SERVICE_START_PENDING : SERVICE_STOPPED;
  } else if (!seen.has_status) {
    state = SERVICE_START_PENDING;  // a runsv that has not written its first status
  } else if (asked_ == 'u' && !s.wanted_up && !s.Up() && s.SameChange(asked_at_)) {
    state = SERVICE_START_PENDING;  // the request is not seen yet
  } else if (asked_ == 'u' && s.wanted_up && !s.Up() && !s.SameChange(asked_at_)) {
    // It was started and has ended again: a failed start, which leaves the service stopped
    // as the service control manager would, rather than restarted by runsv for ever.
    state = SERVICE_STOPPED;
    // Sends 'd' so runsv stops restarting it; if that fails, its code is returned instead of a
    // status.
    if (const int code = Withdraw(); code != kErrorSuccess) return code;
  } else if (asked_ == 'd' && s.wanted_up) {
    state = SERVICE_STOP_PENDING;
  } else if (asked_ == 'p' && s.Up() && s.wanted_up && !s.paused) {
    state = SERVICE_PAUSE_PENDING;
  } else if (asked_ == 'c' && s.Up() && s.paused) {
    state = SERVICE_CONTINUE_PENDING;
  } else if (s.wanted_up) {
    if (!s.Up()) {
      state = SERVICE_START_PENDING;
    } else if (s.paused) {
      state = SERVICE_PAUSED;
    } else if (s.MillisecondsSinceChange(UnixMilliseconds()) <
                   std::chrono::milliseconds(kServiceSettleTime).count() ||
               !ServiceReady(definition_)) {
      // Up for less than kServiceSettleTime, or its check not yet passing, still counts as
      // starting.
      state = SERVICE_START_PENDING;
    } else {
      state = SERVICE_RUNNING;
    }
  } else {
    // kFinish means the process has ended but its finish program still runs.
    const bool ending = s.Up() || s.state == RunitStatus::State::kFinish;
    state = ending ? SERVICE_STOP_PENDING : SERVICE_STOPPED;
  }
  status->current_state = state;
  // Matches the three states QueryStatus reports as settled.
  const bool pending = state != SERVICE_STOPPED && state != SERVICE_RUNNING && state != SERVICE_PAUSED;
  status->wait_hint_milliseconds = pending ? kPendingWaitHintMilliseconds : 0;
  return kErrorSuccess;
}

int ServiceHandle::Request(char command) {
  // Read before writing, since QueryStatus compares later records with the status from before the
  // command.
  const Observation before = Observe();
  UniqueFd control(open((definition_ + "/supervise/control").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!control.valid()) {
    if (errno == ENXIO || errno == ENOENT || errno == ENOTDIR) {
      // No reader on the control pipe means no runsv: a start times out, any other request finds
      // nothing running.
      return command == 'u' ? kErrorServiceRequestTimeout : kErrorServiceNotActive;
    }
    return LastErrorCode();
  }
  if (write(control.get(), &command, 1) != 1) {
    // EAGAIN means the pipe is full, so runsv is not taking commands.
    return errno == EAGAIN ? kErrorServiceRequestTimeout : LastErrorCode();
  }
  // Recorded only after the byte is written, so a failed request leaves the earlier pair.
  asked_ = command;
  asked_at_ = before.status;
  return kErrorSuccess;
}

int ServiceHandle::Withdraw() {
  if (const int code = Request('d'); code != kErrorSuccess) return code;
  // Until runsv has taken it, anyone else would still see a start in progress.
  const auto deadline = std::chrono::steady_clock::now() + pickup_bound_;
  for (;;) {
    const Observation seen = Observe();
    // Done once runsv shows want down, or no longer supervises or has a status.
    if (!seen.supervised || !seen.has_status || !seen.status.wanted_up) return kErrorSuccess;
    if (std::chrono::steady_clock::now() >= deadline) return kErrorServiceRequestTimeout;
    std::this_thread::sleep_for(kPickupPoll);
  }
}

int ServiceHandle::Start() {
  // Only a service linked into the supervised folder can be started.
  if (!Linked()) return kErrorServiceDisabled;
  return Request('u');
}

int ServiceHandle::Control(int control) {
  switch (control) {
    case SERVICE_CONTROL_STOP: return Request('d');
    case SERVICE_CONTROL_PAUSE: return Request('p');
    case SERVICE_CONTROL_CONTINUE: return Request('c');
    default: return kErrorInvalidServiceControl;
  }
}

int ServiceHandle::QueryStartType(int* start_type) {
  if (!Linked()) {
    *start_type = SERVICE_DISABLED;
  } else {
    const bool down = access((definition_ + "/down").c_str(), F_OK) == 0;
    *start_type = down ? SERVICE_DEMAND_START : SERVICE_AUTO_START;
  }
  return kErrorSuccess;
}

int ServiceHandle::ChangeStartType(int start_type) {
  if (start_type != SERVICE_AUTO_START && start_type != SERVICE_DEMAND_START &&
      start_type != SERVICE_DISABLED) {
    return kErrorInvalidParameter;
  }
  const std::string down = definition_ + "/down";
  // An absent down file already means auto start.
  if (start_type == SERVICE_AUTO_START && unlink(down.c_str()) != 0 && errno != ENOENT) {
    return LastErrorCode();
  }
  if (start_type == SERVICE_DEMAND_START) {
    // An existing down file is kept; the descriptor closes on leaving this block.
    UniqueFd marker(open(down.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!marker.valid()) return LastErrorCode();
  }

  struct stat entry {};
  // lstat sees the entry itself, so a link whose target is gone still counts as present.
  const bool present = lstat(link_.c_str(), &entry) == 0;
  // An entry of that name that is not our link belongs to someone else: never replace it.
  if (present && !Linked()) return kErrorAlreadyExists;
  if (start_type == SERVICE_DISABLED) {
    if (present && unlink(link_.c_str()) != 0) return LastErrorCode();
  } else if (!present && symlink(definition_.c_str(), link_.c_str()) != 0) {
    return LastErrorCode();
  }
  // Returns only once runsvdir has started or stopped a runsv to match, or the bound runs out.
  return WaitForPickup(start_type != SERVICE_DISABLED);
}

int ServiceHandle::WaitForPickup(bool supervised) const {
  const auto deadline = std::chrono::steady_clock::now() + pickup_bound_;
  for (;;) {
    bool present = false;
    if (const int code = SupervisorPresent(definition_, &present); code != kErrorSuccess) return code;
    // Success as soon as supervision matches what the start type asks for.
    if (present == supervised) return kErrorSuccess;
    if (std::chrono::steady_clock::now() >= deadline) return kErrorServiceRequestTimeout;
    std::this_thread::sleep_for(kPickupPoll);
  }
}

}  // namespace quarnix::platform
