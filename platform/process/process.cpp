#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/unique_fd.h"
#include "platform/process/command_line.h"

namespace quarnix::platform {
namespace {

constexpr size_t kChunkSize = 256;
constexpr int kDefaultQuietSeconds = 30;

// How long the output may stay silent before it counts as ended: the setting
// QUARNIX_COMMAND_QUIET_SECONDS (whole seconds, at least 1), else 30 s.
int QuietLimitMilliseconds() {
  const char* setting = std::getenv("QUARNIX_COMMAND_QUIET_SECONDS");
  int seconds = kDefaultQuietSeconds;
  if (setting != nullptr) {
    char* end = nullptr;
    const long value = std::strtol(setting, &end, 10);
    if (end != setting && *end == '\0' && value >= 1 && value <= 24 * 3600) {
      seconds = static_cast<int>(value);
    }
  }
  return seconds * 1000;
}

// The child may run on after its output has ended (a service program that closed its streams
// and stays); it is reaped whenever it ends, by a thread of its own, so the caller never waits
// for it and no zombie stays behind.
void ReapLater(pid_t child) {
  if (::waitpid(child, nullptr, WNOHANG) != 0) return;
  std::thread([child] {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends close on exec, so children started meanwhile by other threads inherit neither;
// the child gets its own copies through dup2, which clears that flag.
bool MakePipe(Pipe* pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe->read_end = UniqueFd(ends[0]);
  pipe->write_end = UniqueFd(ends[1]);
  return true;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ProcessOutcome RunProcess(std::string_view command_line,
                          const std::function<void(std::string_view chunk)>& on_output) {
  const std::vector<std::string> arguments = SplitCommandLine(command_line);
  if (arguments.empty() || arguments[0].empty()) return {kErrorFileNotFound, "CreateProcess"};

  Pipe output;
  Pipe input;
  if (!MakePipe(&output) || !MakePipe(&input)) return {LastErrorCode(), "CreatePipe"};
  input.write_end.Reset();

  SpawnActions actions;
  ::posix_spawn_file_actions_adddup2(actions.get(), input.read_end.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), output.write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), output.write_end.get(), STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawn_error =
      ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
  if (spawn_error != 0) return {ErrorCodeFromErrno(spawn_error), "CreateProcess"};
  // From here on only the child and what it starts hold writers of the output pipe.
  output.write_end.Reset();
  input.read_end.Reset();

  ProcessOutcome outcome{kErrorSuccess, ""};
  const int quiet_limit = QuietLimitMilliseconds();
  char chunk[kChunkSize];
  for (;;) {
    struct pollfd ready = {output.read_end.get(), POLLIN, 0};
    const int polled = ::poll(&ready, 1, quiet_limit);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) {
      outcome = {LastErrorCode(), "ReadFile"};
      break;
    }
    // Silent for the whole limit: whatever still holds the pipe is not going to finish it.
    if (polled == 0) break;
    const ssize_t got = ::read(output.read_end.get(), chunk, sizeof chunk);
    if (got > 0) {
      on_output(std::string_view(chunk, static_cast<size_t>(got)));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      outcome = {LastErrorCode(), "ReadFile"};
      break;
    }
  }
  ReapLater(child);
  return outcome;
}

}  // namespace quarnix::platform
