// What tells one file from another at the same path, and a file rewritten in place from itself,
// in one look at it: for keeping what was made of a file until the file changes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace quarnix::platform {

struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  struct timespec changed {};
  bool folder = false;

  bool operator==(const FileVersion& other) const;
};

// 0 with the version of the file the path names (links followed); ENOENT when there is no
// file; another errno when the path cannot be looked at.
int VersionOf(const std::string& path, FileVersion* version);

// Whether the file's last change lies a full second before `moment`. Only then may what was
// read of it at `moment` be kept while its version stays the same: the file system's clock
// ticks coarsely, so a second change within the tick of the first can leave the version as
// it was.
bool ChangedWellBefore(const FileVersion& version, std::chrono::system_clock::time_point moment);

}  // namespace quarnix::platform
