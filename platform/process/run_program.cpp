/*
 * Runs a command line to its end. It spawns the program with input from /dev/null and both output
 * streams on one pipe, reads that pipe until every writer has closed it, and then waits for the
 * exit status. There is no time limit, so a grandchild that holds the pipe open keeps the call
 * waiting.
 */
#include "platform/process/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/unique_fd.h"
#include "platform/process/command_line.h"

namespace quarnix::platform {

int RunProgram(std::string_view command_line, std::string* output, int* exit_status) {
  *exit_status = -1;
  const std::vector<std::string> arguments = SplitCommandLine(command_line);
  // An empty program name is reported as not found without any attempt to spawn it.
  if (arguments.empty() || arguments[0].empty()) return kErrorFileNotFound;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return LastErrorCode();
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return ErrorCodeFromErrno(error);
  // The parent's writer must be closed, or read would never return 0 and the loop would block
  // forever.
  write_end.Reset();

  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(read_end.get(), chunk, sizeof chunk);
    if (got > 0) {
      output->append(chunk, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // If the wait fails, the call still returns success, with exit_status left at -1.
    if (errno != EINTR) return kErrorSuccess;
  }
  // A child killed by a signal leaves exit_status at -1.
  if (WIFEXITED(status)) *exit_status = WEXITSTATUS(status);
  return kErrorSuccess;
}

}  // namespace quarnix::platform
