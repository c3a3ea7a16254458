#include "platform/account/account.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"

namespace quarnix::platform {

int GetUserName(std::string* name) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  struct passwd entry;
  struct passwd* found = nullptr;
  const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
  if (error != 0) return ErrorCodeFromErrno(error);
  if (found == nullptr) return kErrorNoneMapped;
  *name = found->pw_name;
  return kErrorSuccess;
}

int GetComputerName(std::string* name) {
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return LastErrorCode();
  *name = buffer;
  return kErrorSuccess;
}

}  // namespace quarnix::platform
