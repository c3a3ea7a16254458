/*
 * Answers per-path questions with Windows meanings through the stat-family calls of PathCalls,
 * which go beneath the thread's confined folder when a ConfinementScope is active and to the plain
 * path otherwise. AttributesOf turns one stat result into attribute bits and is shared by
 * GetFileAttributes and GetFileStatus. SetFileAttributes maps only the read-only bit onto
 * permission bits. TimeToDos and DosToTime convert between time_t and the packed DOS date and time
 * in the process's local time zone.
 */
#include "platform/file/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/file_system/path_calls.h"
#include "platform/file_system/read_only_mode.h"
#include "platform/path/path.h"

namespace quarnix::platform {
namespace {

uint32_t AttributesOf(const std::string& path, const struct stat& info) {
  // Anything that is not a folder, devices and sockets included, gets the archive bit; a folder
  // gets only the directory bit.
  uint32_t attributes = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
  if (IsReadOnlyMode(info.st_mode)) attributes |= kFileAttributeReadOnly;
  std::string_view name = LastComponent(path);
  // Hidden follows the Unix dot-file rule on the last component, with the names "." and ".."
  // excluded.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") {
    attributes |= kFileAttributeHidden;
  }
  return attributes;
}

}  // namespace

uint32_t GetFileAttributes(const std::string& path) {
  struct stat info;
  if (PathCalls::Stat(path, &info) != 0) return kInvalidFileAttributes;
  return AttributesOf(path, info);
}

bool GetFileStatus(const std::string& path, FileStatus& status) {
  struct stat info;
  if (PathCalls::Stat(path, &info) != 0) return false;
  status.size = static_cast<uint64_t>(info.st_size);
  status.last_write = info.st_mtime;
  status.attributes = AttributesOf(path, info);
  return true;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
  struct stat info;
  if (PathCalls::Stat(path, &info) != 0) return false;
  // On Windows a folder's read-only flag never stops files being created in it; taking its
  // write bits would do exactly that here, for everyone but root.
  if (S_ISDIR(info.st_mode)) return true;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, which chmod
  // does not take.
  mode_t mode = info.st_mode & 07777;
  if (attributes & kFileAttributeReadOnly) {
    // Clears write for owner, group and others, e.g. 0664 becomes 0444.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (IsReadOnlyMode(mode)) {
    // Only the owner gets write back (0444 becomes 0644); a file that still has some write bit is
    // left as it is.
    mode |= S_IWUSR;
  }
  // Skips chmod when nothing changed, so marking an already read-only file succeeds without a
  // call.
  return mode == (info.st_mode & 07777) || PathCalls::ChangeMode(path, mode) == 0;
}

bool SetFileTime(const std::string& path, std::time_t last_write) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_NOW;
  times[1].tv_sec = last_write;
  times[1].tv_nsec = 0;
  return PathCalls::SetTimes(path, times) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return PathCalls::Stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolder(const std::string& path) {
  if (PathCalls::MakeFolder(path, 0777) == 0) return true;
  // EEXIST counts as success only when the existing entry is a folder, following links; a file in
  // the way gives false.
  return errno == EEXIST && FolderExists(path);
}

bool IsSymbolicLink(const std::string& path) { return GetLinkStatus(path) == LinkStatus::kLink; }

LinkStatus GetLinkStatus(const std::string& path, FileIdentity* identity) {
  struct stat info;
  // Any lstat failure, not only a missing entry, is reported as kMissing.
  if (PathCalls::LinkStat(path, &info) != 0) return LinkStatus::kMissing;
  if (identity != nullptr) *identity = {info.st_dev, info.st_ino};
  return S_ISLNK(info.st_mode) ? LinkStatus::kLink : LinkStatus::kNotLink;
}

bool GetFolderIdentity(const std::string& path, FileIdentity& identity) {
  struct stat info;
  if (PathCalls::Stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

void TimeToDos(std::time_t time, uint16_t& dos_date, uint16_t& dos_time) {
  struct tm local;
  std::memset(&local, 0, sizeof(local));
  if (::localtime_r(&time, &local) == nullptr) {
    dos_date = 0;
    dos_time = 0;
    return;
  }
  int year = local.tm_year + 1900;
  // Clamps the seven-bit year field: 1970 gives 0, and any year after 2107 gives 127.
  int year_field = year <= 1980 ? 0 : year - 1980;
  if (year_field > 127) year_field = 127;  // seven bits
  // For 2001-09-09 01:46:40: date 21*512 + 9*32 + 9 = 11049, time 1*2048 + 46*32 + 40/2 = 3540; an
  // odd second is rounded down.
  dos_date = static_cast<uint16_t>(year_field * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
  dos_time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
}

std::time_t DosToTime(uint16_t dos_date, uint16_t dos_time) {
  struct tm local;
  std::memset(&local, 0, sizeof(local));
  // The year field counts from 1980 and tm_year from 1900, hence +80; the DOS month is 1-based and
  // tm_mon 0-based.
  local.tm_year = (dos_date >> 9) + 80;
  local.tm_mon = ((dos_date >> 5) & 0x0F) - 1;
  local.tm_mday = dos_date & 0x1F;
  local.tm_hour = dos_time >> 11;
  local.tm_min = (dos_time >> 5) & 0x3F;
  local.tm_sec = (dos_time & 0x1F) * 2;
  local.tm_isdst = -1;  // the platform decides daylight saving
  return ::mktime(&local);
}

}  // namespace quarnix::platform
