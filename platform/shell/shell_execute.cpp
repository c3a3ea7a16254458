#include "platform/shell/shell_execute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/command_line.h"

namespace quarnix::platform {
namespace {

bool HasScheme(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : target.substr(0, colon)) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Starts argv with its standard streams on /dev/null; the child's pid, or -1 with errno.
pid_t Spawn(const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                       fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return child;
}

}  // namespace

int ShellExecuteOpen(std::string_view target) {
  const std::string text(target);
  if (!HasScheme(target)) {
    struct stat info;
    if (::stat(text.c_str(), &info) != 0) {
      return errno == ENOENT && text.find('/') != std::string::npos &&
                     ::stat(text.substr(0, text.rfind('/')).c_str(), &info) != 0
                 ? kSeErrPathNotFound
                 : kSeErrFileNotFound;
    }
  }
  const pid_t child = Spawn({"xdg-open", text});
  if (child < 0) return kSeErrNoAssociation;  // no xdg-open: nothing to open it with
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kSeErrNoAssociation;
  }
  if (!WIFEXITED(status)) return kSeErrNoAssociation;
  switch (WEXITSTATUS(status)) {
    case 0: return kShellExecuteSuccess;
    case 2: return kSeErrFileNotFound;
    default: return kSeErrNoAssociation;  // 3 no tool for it, 4 the action failed
  }
}

int WinExec(std::string_view command_line) {
  const std::vector<std::string> arguments = SplitCommandLine(command_line);
  if (arguments.empty() || arguments[0].empty()) return kSeErrFileNotFound;
  const pid_t child = Spawn(arguments);
  if (child < 0) return errno == ENOENT ? kSeErrFileNotFound : kSeErrPathNotFound;
  // Not waited for; a detached waiter reaps it so no zombie stays behind.
  std::thread([child] {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kShellExecuteSuccess;
}

}  // namespace quarnix::platform
