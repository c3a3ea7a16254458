#include "platform/file/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/path_calls.h"
#include "platform/file_system/read_only_mode.h"

namespace quarnix::platform {

FileError::FileError(int code, std::string path)
    : std::runtime_error(ErrorText(code)), code_(code), path_(std::move(path)) {}

void File::Fail() const { throw FileError(LastErrorCode(), path_); }

namespace {

// Opens for writing without ever writing into an existing read-only file. A new file is
// created with O_EXCL first: extracting makes mostly new files, and that costs them one open.
// `created` tells whether this call made the file; `info` is what fstat said of it.
UniqueFd OpenForWriting(const std::string& path, int flags, bool create, struct stat& info,
                        bool& created) {
  created = false;
  int fd = -1;
  if (create) {
    fd = PathCalls::Open(path, flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno != EEXIST) return UniqueFd();
    created = fd >= 0;
  }
  if (fd < 0) fd = PathCalls::Open(path, flags);
  // Removed by someone else in between, or a dangling link to follow: create what is there.
  if (fd < 0 && errno == ENOENT && create) fd = PathCalls::Open(path, flags | O_CREAT, 0666);
  UniqueFd opened(fd);
  if (!opened.valid()) return opened;
  if (::fstat(fd, &info) != 0) {
    info.st_mode = 0;
  } else if (IsReadOnlyFile(info)) {
    opened.Reset();
    errno = EACCES;
  }
  return opened;
}

}  // namespace

void File::Open(const std::string& path, FileMode mode, bool no_follow) {
  if (fd_.valid()) Close();
  path_ = path;
  // A replaced file is emptied only once the lock is held, so a file someone else has open
  // is never truncated under them.
  int flags = O_CLOEXEC | (mode == FileMode::kRead ? O_RDONLY : O_RDWR);
  if (no_follow) flags |= O_NOFOLLOW;
  struct stat info;
  bool created = false;
  UniqueFd opened = mode == FileMode::kRead
                        ? UniqueFd(PathCalls::Open(path, flags))
                        : OpenForWriting(path, flags, mode == FileMode::kCreate, info, created);
  const int fd = opened.get();
  if (fd < 0) {
    int code = (no_follow && errno == ELOOP) ? kErrorCantResolveFilename : LastErrorCode();
    throw FileError(code, path);
  }
  if (mode == FileMode::kRead && ::fstat(fd, &info) != 0) info.st_mode = 0;
  if (S_ISDIR(info.st_mode)) throw FileError(kErrorAccessDenied, path);
  int lock = (mode == FileMode::kRead ? LOCK_SH : LOCK_EX) | LOCK_NB;
  if (::flock(fd, lock) != 0) {
    int code = (errno == EWOULDBLOCK) ? kErrorSharingViolation : LastErrorCode();
    throw FileError(code, path);
  }
  // A file that is empty under the lock is left as it is: truncating it anyway makes ext4
  // write it out at close, which costs every freshly created file (an extraction's) dearly.
  // One this call created is empty.
  if (mode == FileMode::kCreate && !created && (::fstat(fd, &info) != 0 || info.st_size != 0) &&
      ::ftruncate(fd, 0) != 0) {
    throw FileError(LastErrorCode(), path);
  }
  fd_ = std::move(opened);
}

void File::Close() {
  if (fd_.valid() && fd_.Close() != 0 && errno != EINTR) Fail();
}

size_t File::Read(void* buffer, size_t count) {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::read(fd_.get(), bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void File::Write(const void* buffer, size_t count) {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  size_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::write(fd_.get(), bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail();
    }
    done += static_cast<size_t>(n);
  }
}

uint64_t File::Seek(int64_t offset, SeekFrom from) {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  int whence = from == SeekFrom::kBegin ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fd_.get(), static_cast<off_t>(offset), whence);
  if (result < 0) throw FileError(kErrorSeek, path_);
  return static_cast<uint64_t>(result);
}

uint64_t File::GetPosition() const {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  off_t result = ::lseek(fd_.get(), 0, SEEK_CUR);
  if (result < 0) Fail();
  return static_cast<uint64_t>(result);
}

uint64_t File::GetLength() const {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  struct stat info;
  if (::fstat(fd_.get(), &info) != 0) Fail();
  return static_cast<uint64_t>(info.st_size);
}

void File::SetLength(uint64_t length) {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  if (::ftruncate(fd_.get(), static_cast<off_t>(length)) != 0) Fail();
}

void File::Flush() {
  if (!fd_.valid()) throw FileError(kErrorInvalidHandle, path_);
  // Writes go straight to the descriptor; flushing to the device is what FlushFileBuffers does.
  if (::fdatasync(fd_.get()) != 0 && errno != EINVAL) Fail();
}

}  // namespace quarnix::platform
