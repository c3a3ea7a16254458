/*
 * Takes one stat of a path as a version of the file it names: device and inode tell which file it
 * is, while size and modification and change times tell whether that file was rewritten. VersionOf
 * fills the version, equality compares every field, and ChangedWellBefore says whether the newer
 * of its two times lies at least a second before a given moment.
 */
#include "platform/file_system/file_version.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_system/path_calls.h"

namespace quarnix::platform {
namespace {

// timespec has no equality of its own, so both fields are compared exactly.
bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The seconds and nanoseconds are added first, then cut to the system clock's own resolution.
std::chrono::system_clock::time_point TimePoint(const struct timespec& time) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}  // namespace

bool FileVersion::operator==(const FileVersion& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed) &&
         folder == other.folder;
}

int VersionOf(const std::string& path, FileVersion* version) {
  struct stat status {};
  // Stat fails as stat(2) does, with errno already set, so errno is the code handed back.
  if (PathCalls::Stat(path, &status) != 0) return errno;
  *version = {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim,
              S_ISDIR(status.st_mode)};
  return 0;
}

bool ChangedWellBefore(const FileVersion& version, std::chrono::system_clock::time_point moment) {
  // The change time moves with every write, and also when the modification time is set back.
  const auto last_change = std::max(TimePoint(version.modified), TimePoint(version.changed));
  // A last change at 10.4 s is settled for a moment of 11.4 s and later, but not for 11.3 s.
  return last_change + std::chrono::seconds(1) <= moment;
}

}  // namespace quarnix::platform
