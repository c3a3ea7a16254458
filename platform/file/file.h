// One open file with the Windows semantics the suite relies on: open modes, sharing modes
// (stood in for by non-blocking advisory flock: a read-only open takes a shared lock, a
// read-write open an exclusive one; a conflict is ERROR_SHARING_VIOLATION) and 64-bit
// positions. An existing file without write permission for anyone is read-only: opening it
// for writing fails with ERROR_ACCESS_DENIED for every user, root included. Every failing
// call raises FileError; the descriptor is closed with the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/file_system/unique_fd.h"

namespace quarnix::platform {

// The platform's file error: the Windows error code and the path it concerns.
class FileError : public std::runtime_error {
 public:
  FileError(int code, std::string path);
  int code() const { return code_; }
  const std::string& path() const { return path_; }

 private:
  int code_;
  std::string path_;
};

enum class FileMode {
  kRead,       // existing file, read only; others may read
  kReadWrite,  // existing file, read and write; nobody else may open it
  kCreate,     // new or replaced (emptied) file, read and write; nobody else may open it
};

enum class SeekFrom { kBegin, kCurrent, kEnd };

class File {
 public:
  File() = default;

  // `no_follow` refuses a symbolic link as the last path component (ERROR_CANT_RESOLVE_FILENAME).
  void Open(const std::string& path, FileMode mode, bool no_follow = false);
  bool IsOpen() const { return fd_.valid(); }
  // Closes the file; a close that fails to write raises FileError (after the descriptor is gone).
  void Close();

  // Reads up to `count` bytes; fewer only at the end of the file.
  size_t Read(void* buffer, size_t count);
  // Writes all `count` bytes or raises.
  void Write(const void* buffer, size_t count);
  uint64_t Seek(int64_t offset, SeekFrom from);
  uint64_t GetPosition() const;
  uint64_t GetLength() const;
  void SetLength(uint64_t length);
  void Flush();
  const std::string& GetFilePath() const { return path_; }

 private:
  [[noreturn]] void Fail() const;

  UniqueFd fd_;
  std::string path_;
};

}  // namespace quarnix::platform
