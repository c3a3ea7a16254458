// The system calls the platform's file facilities make on paths. Each behaves as the system's
// own call (a result of -1 with errno set on failure), on the path as it is, or beneath the
// calling thread's confined folder while a ConfinementScope stands (see confined_folder.h).
// For the platform's own files only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace quarnix::platform {

class PathCalls {
 public:
  // open(2); the descriptor.
  static int Open(const std::string& path, int flags, mode_t mode = 0);
  // stat(2) (links followed) and lstat(2) (the entry itself).
  static int Stat(const std::string& path, struct stat* status);
  static int LinkStat(const std::string& path, struct stat* status);
  static int MakeFolder(const std::string& path, mode_t mode);
  static int RemoveFolder(const std::string& path);
  static int Unlink(const std::string& path);
  // chmod(2) and utimensat(2), links followed.
  static int ChangeMode(const std::string& path, mode_t mode);
  static int SetTimes(const std::string& path, const struct timespec times[2]);
  // renameat2(2) with `flags` (RENAME_NOREPLACE or 0).
  static int Rename(const std::string& from, const std::string& to, unsigned flags);
};

}  // namespace quarnix::platform
