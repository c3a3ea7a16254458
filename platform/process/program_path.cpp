/*
 * Finds the running program's file through /proc/self/exe, and the installation folder by cutting
 * two path components from it.
 */
#include "platform/process/program_path.h"

#include <unistd.h>

#include <climits>

namespace quarnix::platform {

std::string ProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // A link that fills the whole buffer may have been cut short, so it counts as unknown.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(length));
}

std::string InstallationFolderOfProgram() {
  std::string path = ProgramPath();
  // /opt/q/bin/tool becomes /opt/q, and /bin/tool becomes "", which is returned as "/".
  for (int level = 0; level < 2; ++level) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    path.resize(slash);
  }
  return path.empty() ? "/" : path;
}

}  // namespace quarnix::platform
