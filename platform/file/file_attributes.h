// Per-path file facts with Windows meanings: attributes, last-write times, folders, and the
// DOS date/time form of a time (local time of the process's TZ).
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

namespace quarnix::platform {

inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeHidden = 0x02;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

struct FileStatus {
  uint64_t size = 0;
  std::time_t last_write = 0;
  uint32_t attributes = 0;
};

// Follows symbolic links. kInvalidFileAttributes (and false) when the path cannot be examined.
uint32_t GetFileAttributes(const std::string& path);
bool GetFileStatus(const std::string& path, FileStatus& status);
// Only the read-only bit of a file has an effect: it removes every write bit, its absence
// gives the owner write permission back. Other bits are ignored, and a folder is left as it is.
bool SetFileAttributes(const std::string& path, uint32_t attributes);
// Last-write time as given, last-access time now (there is no creation time).
bool SetFileTime(const std::string& path, std::time_t last_write);

bool FolderExists(const std::string& path);
// Creates one folder; true also when it exists already as a folder.
bool CreateFolder(const std::string& path);
// Whether the path itself (not its target) is a symbolic link.
bool IsSymbolicLink(const std::string& path);
// Which file or folder a path names: two paths name the same one exactly when their
// identities are equal, whatever links, mounts or spellings lead to it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
// The path itself (not its target), in one look: missing, a symbolic link, or anything else,
// and then, when asked, its identity.
enum class LinkStatus { kMissing, kLink, kNotLink };
LinkStatus GetLinkStatus(const std::string& path, FileIdentity* identity = nullptr);
// Follows symbolic links; false unless the path is an existing folder.
bool GetFolderIdentity(const std::string& path, FileIdentity& identity);

// DOS date = (year - 1980) * 512 + month * 32 + day, time = hour * 2048 + minute * 32 + sec / 2,
// in local time; years before 1980 give year field 0.
void TimeToDos(std::time_t time, uint16_t& dos_date, uint16_t& dos_time);
std::time_t DosToTime(uint16_t dos_date, uint16_t dos_time);

}  // namespace quarnix::platform
