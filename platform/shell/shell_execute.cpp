#include "platform/shell/shell_execute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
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

// The file PATH finds for `program` (a name with "/" is the file itself); "" with errno
// ENOENT when there is none, EACCES when the only ones found cannot be run.
std::string FindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  int error = ENOENT;
  for (size_t start = 0;;) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = end == start ? "." : folders.substr(start, end - start);
    const std::string file = folder + "/" + program;
    struct stat info;
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      if (::access(file.c_str(), X_OK) == 0) return file;
      error = EACCES;
    }
    if (end == folders.size()) break;
    start = end + 1;
  }
  errno = error;
  return "";
}

// Starts `file` with `arguments` in a session of its own, standard streams on /dev/null, and
// returns at once: an intermediate child starts it and ends, so the program belongs to init
// and nobody here waits for it or reaps it. 0, or the errno of the failure.
int StartDetached(const std::string& file, const std::vector<std::string>& arguments) {
  // Everything the children need is made before fork: between fork and exec only
  // async-signal-safe calls are allowed.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return errno;
  if (child == 0) {
    const pid_t program = ::fork();
    if (program == 0) {
      ::setsid();
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
      if (null > STDERR_FILENO) ::close(null);
      ::execv(file.c_str(), argv.data());
      ::_exit(127);
    }
    ::_exit(program < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EAGAIN;
}

// Why `path` cannot be opened, as ShellExecute tells it: a missing folder on the way is 3, a
// missing file in an existing folder 2.
int MissingTargetCode(const std::string& path, int error) {
  if (error == ENOTDIR) return kSeErrPathNotFound;
  if (error != ENOENT) return kSeErrFileNotFound;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return kSeErrFileNotFound;  // in the working folder
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kSeErrFileNotFound
                                                                      : kSeErrPathNotFound;
}

}  // namespace

int ShellExecuteOpen(std::string_view target) {
  const std::string text(target);
  if (!HasScheme(target)) {
    struct stat info;
    if (::stat(text.c_str(), &info) != 0) return MissingTargetCode(text, errno);
  }
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) return kSeErrNoAssociation;  // nothing to open it with
  return StartDetached(opener, {"xdg-open", text}) == 0 ? kShellExecuteSuccess
                                                        : kSeErrNoAssociation;
}

int WinExec(std::string_view command_line) {
  const std::vector<std::string> arguments = SplitCommandLine(command_line);
  if (arguments.empty() || arguments[0].empty()) return kSeErrFileNotFound;
  const std::string file = FindProgram(arguments[0]);
  if (file.empty()) return errno == ENOENT ? kSeErrFileNotFound : kSeErrPathNotFound;
  return StartDetached(file, arguments) == 0 ? kShellExecuteSuccess : kSeErrPathNotFound;
}

}  // namespace quarnix::platform
