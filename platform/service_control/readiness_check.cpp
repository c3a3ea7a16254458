/*
 * Runs a service folder's check program as a child process and reports the service ready only if
 * the check exits 0 within the bound. ServiceReady spawns the check inside the service folder,
 * with input and output tied to /dev/null. CheckProcess then polls for its end with growing
 * pauses. If the check has not ended, the destructor kills and reaps it, so no stray or zombie
 * check outlives the call.
 */
#include "platform/service_control/readiness_check.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace quarnix::platform {
namespace {

// Owns a spawned check: killed and reaped on every path.
class CheckProcess {
 public:
  explicit CheckProcess(pid_t pid) : pid_(pid) {}
  ~CheckProcess() {
    // pid_ is -1 once WaitFor has reaped the child, so an ended check is neither killed nor waited
    // for twice.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Retries only when a signal interrupts the wait.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  CheckProcess(const CheckProcess&) = delete;
  CheckProcess& operator=(const CheckProcess&) = delete;

  // The exit status once the process has ended within `bound`; false when it has not.
  bool WaitFor(std::chrono::milliseconds bound, int* status) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      const pid_t ended = waitpid(pid_, status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return true;
      }
      // Any other waitpid error ends the wait as not ended; the destructor still kills and reaps.
      if (ended < 0 && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(pause);
      // Pauses of 1, 2, 4 … 32 ms, then 50 ms each: a fast check is seen quickly without busy
      // polling.
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }

 private:
  pid_t pid_;
};

}  // namespace

bool ServiceReady(const std::string& service_folder) {
  const std::string check = service_folder + "/check";
  // No check program means ready.
  if (access(check.c_str(), F_OK) != 0) return true;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Standard error shares the /dev/null opened for output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Makes ./check below resolve inside the service folder.
  posix_spawn_file_actions_addchdir_np(&actions, service_folder.c_str());
  char program[] = "./check";
  char* arguments[] = {program, nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  // A check that cannot be spawned counts as not ready.
  if (spawned != 0) return false;

  CheckProcess process(pid);
  int status = 0;
  // A check killed by a signal, or exiting non-zero, is not ready.
  return process.WaitFor(kReadinessCheckBound, &status) && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace quarnix::platform
