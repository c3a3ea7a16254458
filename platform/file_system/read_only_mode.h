// The read-only attribute as permission bits show it: no write permission for anyone. Every
// open for writing refuses such a file, for root as for everyone else, as Windows does.
#pragma once

#include <sys/stat.h>

namespace quarnix::platform {

inline bool IsReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// A regular file that carries the read-only attribute (folders never refuse writing into them).
inline bool IsReadOnlyFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && IsReadOnlyMode(info.st_mode);
}

}  // namespace quarnix::platform
