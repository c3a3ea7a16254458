// The engine's structural error: a cause code and the path of the archive (volume) in use.
#pragma once

#include <stdexcept>
#include <string>

namespace quarnix::zip {

// Cause codes as the component and scripts know them.
enum ZipErrorCause {
  kCauseGeneric = 1,
  kCauseBadMove = 2,          // moving data while deleting read or wrote fewer bytes
  kCauseNeedDict = 3,         // never raised
  kCauseZlibErrno = 4,        // zlib -1 .. -6 follow in order
  kCauseZlibStream = 5,
  kCauseZlibData = 6,
  kCauseZlibMemory = 7,
  kCauseZlibBuffer = 8,
  kCauseZlibVersion = 9,
  kCauseBadZipFile = 10,      // damaged or not an archive
  kCauseBadCrc = 11,
  kCauseNoCallback = 12,
  kCauseAborted = 13,
  kCauseNonRemovable = 14,
  kCauseTooManyVolumes = 15,
  kCauseTooLongFileName = 16, // name, extra field or comment over 65535 bytes
  kCauseBadPassword = 17,
  kCauseCentralDirNotFound = 18,
};

// Internal error numbers that are not zlib results.
inline constexpr int kErrorBadMove = 1;
inline constexpr int kErrorBadZipFile = -101;
inline constexpr int kErrorBadCrc = -102;
inline constexpr int kErrorNoCallback = -103;
inline constexpr int kErrorNonRemovable = -105;
inline constexpr int kErrorTooManyVolumes = -106;
inline constexpr int kErrorTooLongFileName = -107;
inline constexpr int kErrorBadPassword = -108;
inline constexpr int kErrorCentralDirNotFound = -109;

class CZipException : public std::runtime_error {
 public:
  // `detail` refines the generic cause's description; the other causes describe themselves.
  CZipException(ZipErrorCause cause, std::string path, std::string detail = {});

  ZipErrorCause cause() const { return cause_; }
  const std::string& path() const { return path_; }
  // A human-readable description of the cause (without the path).
  std::string GetErrorDescription() const;

  // The cause an internal error number (or zlib result) maps to.
  static ZipErrorCause CauseFromNumber(int number);
  // Raises the exception for an internal error number.
  [[noreturn]] static void Throw(int number, const std::string& path);

 private:
  ZipErrorCause cause_;
  std::string path_;
  std::string detail_;
};

}  // namespace quarnix::zip
