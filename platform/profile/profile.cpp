#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/descriptor_io.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/read_only_mode.h"
#include "platform/file_system/unique_fd.h"
#include "platform/profile/ini_text.h"

namespace quarnix::platform {
namespace {

enum class Access { kRead, kWriteOrCreate, kWriteExisting };

// Opens and locks the file that the path names now. A writer replaces the file by renaming a
// new one into place, so a lock won on the old file is worth nothing: after locking, the path
// must still lead to the locked file, or everything starts again on the new one.
int OpenLocked(const std::string& path, Access access, UniqueFd* fd, size_t* size) {
  const int flags = access == Access::kRead            ? O_RDONLY
                    : access == Access::kWriteOrCreate ? O_RDWR | O_CREAT
                                                       : O_RDWR;
  for (;;) {
    UniqueFd opened(::open(path.c_str(), flags | O_CLOEXEC, 0666));
    if (!opened.valid()) {
      if (errno == ENOENT && access == Access::kWriteOrCreate) return kErrorPathNotFound;
      return LastErrorCode();
    }
    int result;
    do {
      result = ::flock(opened.get(), access == Access::kRead ? LOCK_SH : LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return LastErrorCode();
    struct stat locked;
    struct stat current;
    if (::fstat(opened.get(), &locked) != 0) return LastErrorCode();
    if (::stat(path.c_str(), &current) == 0 && current.st_dev == locked.st_dev &&
        current.st_ino == locked.st_ino) {
      if (S_ISDIR(locked.st_mode) || (access != Access::kRead && IsReadOnlyFile(locked))) {
        return kErrorAccessDenied;
      }
      *fd = std::move(opened);
      *size = static_cast<size_t>(locked.st_size);
      return kErrorSuccess;
    }
  }
}

// The whole file in one buffer. The byte to spare lets the first read take the whole file and
// the second find its end, with no growing of the buffer in between.
int ReadWhole(int fd, size_t size, std::string* content) {
  return ReadToEnd(fd, size + 1, content);
}

// The content under a shared lock; a file that cannot be read reads as empty.
std::string ReadLocked(std::string_view file) {
  UniqueFd fd;
  size_t size = 0;
  std::string content;
  if (OpenLocked(std::string(file), Access::kRead, &fd, &size) == kErrorSuccess) {
    ReadWhole(fd.get(), size, &content);
  }
  return content;
}

// One read-modify-write under the exclusive lock; the file is replaced only when the edit
// changed something.
int EditLocked(std::string_view file, Access access,
               const std::function<std::string(std::string_view)>& edit) {
  const std::string path(file);
  UniqueFd fd;
  size_t size = 0;
  int code = OpenLocked(path, access, &fd, &size);
  if (code != kErrorSuccess) {
    // Nothing to delete from a file that is not there.
    return code == kErrorFileNotFound && access == Access::kWriteExisting ? kErrorSuccess : code;
  }
  std::string content;
  code = ReadWhole(fd.get(), size, &content);
  if (code != kErrorSuccess) return code;
  const std::string edited = edit(content);
  if (edited == content) return kErrorSuccess;
  return ReplaceFile(path, edited);
}

}  // namespace

std::vector<std::string> GetProfileSectionNames(std::string_view file) {
  return IniSectionNames(ReadLocked(file));
}

std::vector<std::string> GetProfileSection(std::string_view file, std::string_view section) {
  return IniSectionLines(ReadLocked(file), section);
}

std::string GetProfileString(std::string_view file, std::string_view section,
                             std::string_view key) {
  return IniValue(ReadLocked(file), section, key);
}

int WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
  if (!IsWritableSectionName(section) || !IsWritableKey(key) || !IsWritableValue(value)) {
    return kErrorInvalidParameter;
  }
  return EditLocked(file, Access::kWriteOrCreate, [&](std::string_view content) {
    return SetIniValue(content, section, key, value);
  });
}

int WriteProfileStrings(std::string_view file, const std::vector<ProfileEntry>& entries) {
  int result = kErrorSuccess;
  const int code = EditLocked(file, Access::kWriteOrCreate, [&](std::string_view content) {
    std::string edited(content);
    for (const ProfileEntry& entry : entries) {
      if (!IsWritableSectionName(entry.section) || !IsWritableKey(entry.key) ||
          !IsWritableValue(entry.value)) {
        result = kErrorInvalidParameter;
        break;
      }
      if (!entry.value.empty()) {
        edited = SetIniValue(edited, entry.section, entry.key, entry.value);
        continue;
      }
      edited = DeleteIniKey(edited, entry.section, entry.key);
      if (IniSectionLines(edited, entry.section).empty()) {
        edited = DeleteIniSection(edited, entry.section);
      }
    }
    return edited;
  });
  return code != kErrorSuccess ? code : result;
}

int DeleteProfileKey(std::string_view file, std::string_view section, std::string_view key) {
  return EditLocked(file, Access::kWriteExisting, [&](std::string_view content) {
    return DeleteIniKey(content, section, key);
  });
}

int CreateProfileSection(std::string_view file, std::string_view section) {
  if (!IsWritableSectionName(section)) return kErrorInvalidParameter;
  return EditLocked(file, Access::kWriteOrCreate, [&](std::string_view content) {
    return AddIniSection(content, section);
  });
}

int DeleteProfileSection(std::string_view file, std::string_view section) {
  return EditLocked(file, Access::kWriteExisting, [&](std::string_view content) {
    return DeleteIniSection(content, section);
  });
}

}  // namespace quarnix::platform
