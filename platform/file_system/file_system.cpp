/*
 * Carries out Windows file calls on Linux. Every path-level system call goes through PathCalls,
 * the layer a ConfinementScope acts on. Each errno becomes the code Windows would give, with
 * ENOENT split into file-not-found or path-not-found by checking the folder above. Whole reads go
 * through ReadToEnd under a shared flock. Whole writes go to a temporary name beside the target,
 * which is flushed and then renamed over it; the only state shared across calls is the counter
 * behind those names.
 */
#include "platform/file_system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/descriptor_io.h"
#include "platform/file_system/path_calls.h"
#include "platform/file_system/read_only_mode.h"
#include "platform/file_system/unique_fd.h"
#include "platform/file_system/wildcard.h"
#include "platform/path/path.h"

namespace quarnix::platform {
namespace {

// The folder the text after the last "/" sits in, "." for a bare name. A path ending in "/"
// names an empty entry inside the folder it spells, which matches nothing.
std::string FolderOf(std::string_view path) {
  // Examples: "a/b/" gives "a/b", "a/b.txt" gives "a", and "b.txt" gives ".".
  if (path.ends_with('/')) return std::string(WithoutTrailingSlashes(path));
  const std::string_view parent = ParentFolder(path);
  return parent.empty() ? "." : std::string(parent);
}

// Windows tells a missing entry (2) from a missing folder on the way to it (3).
int MissingEntryCode(std::string_view path) {
  // For "/x/gone.txt", a present /x gives kErrorFileNotFound and a missing /x gives
  // kErrorPathNotFound. IsFolder goes through PathCalls, so a folder out of a thread's reach
  // counts as missing.
  return IsFolder(FolderOf(path)) ? kErrorFileNotFound : kErrorPathNotFound;
}

int CodeForMissingOr(int errno_value, std::string_view path) {
  if (errno_value == ENOENT) return MissingEntryCode(path);
  if (errno_value == ENOTDIR) return kErrorPathNotFound;
  return ErrorCodeFromErrno(errno_value);
}

bool EntryIsFolder(const std::string& folder, const dirent& entry) {
  // d_type is taken at its word unless it is DT_UNKNOWN (left unset by some file systems) or a
  // link; those cost an IsFolder stat that follows the link, so a link to a folder counts as a
  // folder.
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  return IsFolder(JoinPath(folder, entry.d_name));
}

}  // namespace

int FindFiles(std::string_view pattern, std::vector<FoundFile>* found) {
  found->clear();
  if (pattern.empty()) return kErrorPathNotFound;
  const std::string path(pattern);
  // The entry after a trailing slash is empty and matches nothing, so only whether the folder
  // exists picks between the two not-found codes.
  if (pattern.ends_with('/')) return MissingEntryCode(pattern);
  const std::string_view last = LastComponent(pattern);
  const std::string folder = FolderOf(pattern);

  if (!HasWildcards(last)) {
    struct stat info;
    // LinkStat does not follow a final link, so a dangling link is still found; is_folder comes
    // from IsFolder, which does follow it.
    if (PathCalls::LinkStat(path, &info) != 0) return CodeForMissingOr(errno, pattern);
    found->push_back({std::string(last), IsFolder(path)});
    return kErrorSuccess;
  }

  UniqueFd folder_fd(PathCalls::Open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::unique_ptr<DIR, int (*)(DIR*)> dir(
      folder_fd.valid() ? ::fdopendir(folder_fd.get()) : nullptr, &::closedir);
  if (!dir) {
    return errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : LastErrorCode();
  }
  // Without Release, both closedir and UniqueFd would close the same descriptor.
  folder_fd.Release();  // the listing owns it now
  while (const dirent* entry = ::readdir(dir.get())) {
    if (MatchesWildcard(last, entry->d_name)) {
      found->push_back({entry->d_name, EntryIsFolder(folder, *entry)});
    }
  }
  return found->empty() ? kErrorFileNotFound : kErrorSuccess;
}

bool PathExists(std::string_view path) {
  struct stat info;
  return PathCalls::LinkStat(std::string(path), &info) == 0;
}

bool IsFolder(std::string_view path) {
  struct stat info;
  return PathCalls::Stat(std::string(path), &info) == 0 && S_ISDIR(info.st_mode);
}

int CreateFolder(std::string_view path) {
  if (PathCalls::MakeFolder(std::string(path), 0777) == 0) return kErrorSuccess;
  if (errno == EEXIST) return kErrorAlreadyExists;
  if (errno == ENOENT || errno == ENOTDIR) return kErrorPathNotFound;
  return LastErrorCode();
}

int CreateFolders(std::string_view path) {
  if (path.empty()) return kErrorPathNotFound;
  // From the deepest folder that exists down: the folders above it may be out of reach (a
  // confined thread sees nothing above its folder).
  std::vector<std::string_view> missing;
  // Example: for /r/a/b/c with only /r present, missing holds /r/a/b/c, /r/a/b and /r/a, which are
  // created in reverse. For Admin.ini/x, the file Admin.ini is pushed and its CreateFolder fails
  // with kErrorAlreadyExists, which the check below returns.
  for (std::string_view prefix = WithoutTrailingSlashes(path);
       !prefix.empty() && prefix != "/" && !IsFolder(prefix); prefix = ParentFolder(prefix)) {
    missing.push_back(prefix);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    const int code = CreateFolder(*folder);
    // Another process may have made it meanwhile; only a folder will do.
    if (code != kErrorSuccess && !(code == kErrorAlreadyExists && IsFolder(*folder))) return code;
  }
  return kErrorSuccess;
}

int RemoveFolder(std::string_view path) {
  const std::string name(path);
  if (PathCalls::RemoveFolder(name) == 0) return kErrorSuccess;
  // rmdir may report a non-empty folder as ENOTEMPTY or as EEXIST.
  if (errno == ENOTEMPTY || errno == EEXIST) return kErrorDirNotEmpty;
  if (errno == ENOTDIR && PathExists(path)) return kErrorDirectory;
  return CodeForMissingOr(errno, path);
}

int RemoveFile(std::string_view path) {
  if (PathCalls::Unlink(std::string(path)) == 0) return kErrorSuccess;
  return CodeForMissingOr(errno, path);
}

int MovePath(std::string_view from, std::string_view to) {
  const std::string source(from);
  const std::string target(to);
  // RENAME_NOREPLACE makes the kernel refuse an existing target (EEXIST) in the same step as the
  // move.
  int result = PathCalls::Rename(source, target, RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL && PathExists(from)) {
    // A file system without the no-replace rename: test first, as MoveFile would refuse.
    if (PathExists(to)) return kErrorAlreadyExists;
    result = PathCalls::Rename(source, target, 0);
  }
  if (result == 0) return kErrorSuccess;
  if (errno == EEXIST) return kErrorAlreadyExists;
  // ENOENT with the source present means the target's folder is missing; otherwise the source is
  // missing and its own folder picks the code.
  if (errno == ENOENT) return PathExists(from) ? kErrorPathNotFound : MissingEntryCode(from);
  return CodeForMissingOr(errno, from);
}

int MovePathReplacing(std::string_view from, std::string_view to) {
  if (PathCalls::Rename(std::string(from), std::string(to), 0) == 0) return kErrorSuccess;
  if (errno == ENOENT) return PathExists(from) ? kErrorPathNotFound : MissingEntryCode(from);
  if (errno == EISDIR) return kErrorAccessDenied;
  return CodeForMissingOr(errno, from);
}

std::string TemporaryNameBeside(std::string_view path) {
  // Shared by every thread; fetch_add hands each call its own value. Example: "/d/f.so" gives
  // "/d/.f.so.tmp" + pid + "-0".
  static std::atomic<unsigned> counter{0};
  return JoinPath(FolderOf(path), "." + std::string(LastComponent(path)) + ".tmp" +
                                      std::to_string(::getpid()) + "-" +
                                      std::to_string(counter.fetch_add(1)));
}

int ReadFileBytes(std::string_view path, std::string* content) {
  UniqueFd fd(PathCalls::Open(std::string(path), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return CodeForMissingOr(errno, path);
  // LOCK_NB makes a conflicting exclusive lock fail at once instead of waiting.
  if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return LastErrorCode();
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return LastErrorCode();
  if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  std::string bytes;
  // st_size only presizes the buffer. content is assigned only on success, so a failure leaves the
  // caller's string as it was.
  const int code = ReadToEnd(fd.get(), static_cast<size_t>(info.st_size), &bytes);
  if (code != kErrorSuccess) return code;
  *content = std::move(bytes);
  return kErrorSuccess;
}

int ReplaceFile(std::string_view path, std::string_view content) {
  const std::string target(path);
  struct stat old_info;
  // Stat follows a link at the target, so the checks below judge what it leads to, while the
  // rename replaces the link itself.
  const bool exists = PathCalls::Stat(target, &old_info) == 0;
  // A file without write permission for anyone carries the read-only attribute, which even
  // an administrator's write must respect.
  if (exists && (S_ISDIR(old_info.st_mode) || IsReadOnlyMode(old_info.st_mode) ||
                 ::access(target.c_str(), W_OK) != 0)) {
    return kErrorAccessDenied;
  }
  const std::string temporary = TemporaryNameBeside(path);
  // O_EXCL refuses any entry already at the temporary name, a link included.
  UniqueFd fd(PathCalls::Open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    return errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : LastErrorCode();
  }
  int code = kErrorSuccess;
  // The old file's bits, setuid, setgid and sticky included, are set before any content is
  // written; a new file keeps 0666 less the umask.
  if (exists && ::fchmod(fd.get(), old_info.st_mode & 07777) != 0) code = LastErrorCode();
  if (code == kErrorSuccess) code = WriteAll(fd.get(), content);
  if (code == kErrorSuccess && ::fsync(fd.get()) != 0) code = LastErrorCode();
  if (fd.Close() != 0 && code == kErrorSuccess) code = LastErrorCode();
  if (code == kErrorSuccess && PathCalls::Rename(temporary, target, 0) != 0) {
    code = LastErrorCode();
  }
  if (code != kErrorSuccess) {
    PathCalls::Unlink(temporary);
    return code;
  }
  // The rename itself is durable only once the folder is flushed as well.
  UniqueFd folder(PathCalls::Open(FolderOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened or flushed does not fail the call: the content is already in
  // place.
  if (folder.valid()) ::fsync(folder.get());
  return kErrorSuccess;
}

}  // namespace quarnix::platform
