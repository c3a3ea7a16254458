/*
 * Asks the system for the effective user's name and the host name, returning error codes. It also
 * lets a server started as root become an unprivileged user for good.
 */
#include "platform/account/account.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <climits>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"

namespace quarnix::platform {

int GetUserName(std::string* name) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it knows no limit, so a 16384-byte buffer is used instead.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  struct passwd entry;
  struct passwd* found = nullptr;
  const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
  if (error != 0) return ErrorCodeFromErrno(error);
  // getpwuid_r reports an unknown uid by leaving found null without an error.
  if (found == nullptr) return kErrorNoneMapped;
  *name = found->pw_name;
  return kErrorSuccess;
}

int GetComputerName(std::string* name) {
  char buffer[HOST_NAME_MAX + 1] = {};
  // The last byte is kept out of the call and stays zero, so the name ends with a terminator even
  // when it is cut short.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return LastErrorCode();
  *name = buffer;
  return kErrorSuccess;
}

}  // namespace quarnix::platform

namespace quarnix::platform {

std::string LeaveRootForUser(std::string_view user) {
  if (geteuid() != 0 && getuid() != 0) return "";
  const std::string name(user);
  const passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) return "the user " + name + " does not exist";
  if (entry->pw_uid == 0) return "the user " + name + " is root; name an unprivileged user";
  const uid_t uid = entry->pw_uid;
  const gid_t gid = entry->pw_gid;
  // The group calls come first because setgroups and setgid need root, which setuid gives up.
  if (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
    return "cannot become the user " + name + ": " + std::strerror(errno);
  }
  // Dropping must be for good: root must be out of reach now.
  if (setuid(0) == 0) return "root privileges could not be given up";
  return "";
}

}  // namespace quarnix::platform
