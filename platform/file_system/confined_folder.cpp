/*
 * Confines path-based file calls to one folder. ConfinedFolder holds an O_PATH descriptor of the
 * folder and opens each path beneath it with openat2 and RESOLVE_BENEATH, or, on kernels without
 * openat2, one component at a time while refusing every link. ConfinementScope sets a thread-local
 * current folder and restores the previous one on destruction, so scopes nest. Each PathCalls
 * function checks that folder: with none set it calls the plain libc function on the path,
 * otherwise it opens the target or its parent beneath the folder and acts on that descriptor. Open
 * must succeed before the other calls can reach anything.
 */
#include "platform/file_system/confined_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/path_calls.h"
#include "platform/file_system/unique_fd.h"
#include "platform/path/path.h"
#include "platform/path_resolution/path_resolution.h"

namespace quarnix::platform {
namespace {

// The kernel asks for a retry when a rename elsewhere raced with a ".." on the path; a path
// that keeps racing is refused rather than walked without the kernel's guarantee.
constexpr int kMaxResolveRetries = 16;

// Per thread, so a scope on one thread never confines calls made on another.
thread_local const ConfinedFolder* current_folder = nullptr;

std::string_view WithoutLeadingSlashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  return text;
}

// The text of `path` below `folder` when it lies there.
std::optional<std::string> TextBelow(std::string_view path, std::string_view folder) {
  // An empty folder matches nothing; otherwise PathLiesInside makes the prefix test.
  if (folder.empty() || !PathLiesInside(path, folder)) return std::nullopt;
  const std::string_view rest = WithoutLeadingSlashes(path.substr(WithoutTrailingSlashes(folder).size()));
  // "/srv/a/b/c" below "/srv/a" gives "b/c", and the folder itself gives ".".
  return rest.empty() ? std::string(".") : std::string(rest);
}

// Where the descriptor leads, as the kernel names it; "" when it cannot tell.
std::string RealPathOf(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  // A failed readlink, or a result that fills the whole buffer and may be cut short, gives "".
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return "";
  target.resize(static_cast<size_t>(length));
  // Only an absolute target is accepted.
  return target.front() == '/' ? target : "";
}

// A descriptor's own path through /proc, for the calls that have no form taking one.
std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

ConfinedFolder::~ConfinedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int ConfinedFolder::Open(std::string_view folder) {
  // Reopening closes the previous descriptor first; after any later failure fd_ stays -1.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // Only absolute paths without NUL are taken, since a NUL would cut the string open sees.
  if (folder.empty() || folder.front() != '/' || folder.find('\0') != std::string_view::npos) {
    return kErrorPathNotFound;
  }
  // Trailing slashes are dropped so prefix tests and joins see one spelling.
  path_ = std::string(WithoutTrailingSlashes(folder));
  // The O_PATH descriptor serves as the base for the *at calls and for fstat.
  fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    // A missing or non-folder path maps to path-not-found; other errors go through LastErrorCode.
    return errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : LastErrorCode();
  }
  std::lock_guard lock(real_path_mutex_);
  // The cached real path belonged to the previous descriptor; RealPath recomputes it on first use.
  real_path_.reset();
  return kErrorSuccess;
}

const std::string& ConfinedFolder::RealPath() const {
  std::lock_guard lock(real_path_mutex_);
  // Computed once per Open under the mutex; an empty result is cached as well.
  if (!real_path_) real_path_ = RealPathOf(fd_);
  return *real_path_;
}

std::optional<std::string> ConfinedFolder::Below(std::string_view path) const {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  // The spelling given to Open is tried first, then the kernel's real path.
  std::optional<std::string> below = TextBelow(path, path_);
  if (!below) below = TextBelow(path, RealPath());
  // Spelled through some other link to the folder (a second name an administrator gave it):
  // where the path leads now tells the part below. What is then opened is still opened
  // beneath the folder, so this reading of the links cannot lead out of it.
  if (!below && !RealPath().empty() && !path.empty() && path.front() == '/') {
    const std::optional<std::string> resolved = ResolveExistingPrefix(path);
    if (resolved) below = TextBelow(*resolved, RealPath());
  }
  return below;
}

int ConfinedFolder::OpenBeneath(std::string_view path, int flags, unsigned mode) const {
  const std::optional<std::string> below = Below(path);
  // No folder opened or a path outside it: -1 with EACCES.
  if (fd_ < 0 || !below) {
    errno = EACCES;
    return -1;
  }
  struct open_how how {};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // The kernel takes a mode only for a call that may create.
  if ((flags & O_CREAT) != 0) how.mode = mode & 07777;
  // RESOLVE_BENEATH refuses absolute paths and any "..", or link, that would lead out;
  // RESOLVE_NO_MAGICLINKS refuses /proc-style links.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, fd_, below->c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // ENOSYS means the kernel has no openat2; the fallback refuses every link rather than checking
    // where it leads.
    if (errno == ENOSYS) return OpenBeneathWithoutLinks(fd_, *below, flags, mode);
    // A racing rename gives EAGAIN, which is retried until the 16 retries are spent.
    if (errno == EAGAIN && attempt < kMaxResolveRetries) continue;
    // The kernel's "leads out of the folder".
    if (errno == EXDEV || errno == EAGAIN) errno = EACCES;
    return -1;
  }
}

int OpenBeneathWithoutLinks(int folder_fd, std::string_view relative, int flags, unsigned mode) {
  // A duplicate lets the loop replace the owning UniqueFd without closing the caller's descriptor.
  UniqueFd folder(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
  if (!folder.valid()) return -1;
  std::string_view rest = WithoutLeadingSlashes(relative);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string name(rest.substr(0, slash));
    // Repeated slashes are skipped, so "a//b" yields "a" then "b".
    rest = slash == std::string_view::npos ? std::string_view() : WithoutLeadingSlashes(rest.substr(slash));
    // Every ".." is refused, even one that would stay inside.
    if (name == "..") {
      errno = EACCES;
      return -1;
    }
    const bool last = rest.empty();
    // All components but the last open as O_PATH folders, the last with the caller's flags; each
    // uses O_NOFOLLOW, and an empty name opens ".".
    const int opened =
        last ? ::openat(folder.get(), name.empty() ? "." : name.c_str(),
                        flags | O_NOFOLLOW | O_CLOEXEC, mode)
             : ::openat(folder.get(), name.empty() ? "." : name.c_str(),
                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved before fstatat can overwrite errno.
    const int open_error = errno;
    UniqueFd next(opened);
    struct stat status {};
    // A refusal counts as a link only when fstatat confirms one, so a real non-folder keeps its
    // own ENOTDIR.
    const bool link = (!next.valid() && (errno == ELOOP || errno == ENOTDIR) &&
                       ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISLNK(status.st_mode)) ||
                      // O_PATH with O_NOFOLLOW opens a link itself rather than refusing it.
                      (next.valid() && ::fstat(next.get(), &status) == 0 && S_ISLNK(status.st_mode));
    if (link) {
      errno = EACCES;
      return -1;
    }
    if (!next.valid()) {
      errno = open_error;
      return -1;
    }
    // Release hands the descriptor to the caller.
    if (last) return next.Release();
    // Descends one level; move assignment closes the folder left behind.
    folder = std::move(next);
  }
}

int ConfinedFolder::OpenParent(std::string_view path, std::string* name) const {
  // Cleared first so a refusal leaves no name behind, which LinkStat tests.
  name->clear();
  const std::optional<std::string> below = Below(path);
  if (!below) {
    errno = EACCES;
    return -1;
  }
  const std::string_view relative = WithoutTrailingSlashes(*below);
  const std::string_view last = LastComponent(relative);
  // ".." would name the parent's parent, which need not lie beneath; the folder itself has no
  // parent here.
  if (last == ".." || relative == ".") {
    errno = EACCES;
    return -1;
  }
  const std::string_view parent = ParentFolder(relative);
  *name = std::string(last);
  // "a/b/c" gives parent "a/b" and name "c", while "c" gives parent "."; joining with path_ lets
  // Below map it again.
  return OpenBeneath(JoinPath(path_, parent.empty() ? "." : parent), O_PATH | O_DIRECTORY);
}

int ConfinedFolder::ReadFile(std::string_view path, std::string* content) const {
  // The scope routes ReadFileBytes' PathCalls beneath this folder until the call returns.
  ConfinementScope scope(this);
  return ReadFileBytes(path, content);
}

int ConfinedFolder::VersionOf(std::string_view path, FileVersion* version) const {
  ConfinementScope scope(this);
  return platform::VersionOf(std::string(path), version);
}

// Keeps the previous folder so it can be restored when scopes nest.
ConfinementScope::ConfinementScope(const ConfinedFolder* folder) : previous_(current_folder) {
  current_folder = folder;
}

ConfinementScope::~ConfinementScope() { current_folder = previous_; }

const ConfinedFolder* ConfinementScope::Current() { return current_folder; }

int PathCalls::Open(const std::string& path, int flags, mode_t mode) {
  if (current_folder == nullptr) return ::open(path.c_str(), flags, mode);
  return current_folder->OpenBeneath(path, flags, mode);
}

int PathCalls::Stat(const std::string& path, struct stat* status) {
  if (current_folder == nullptr) return ::stat(path.c_str(), status);
  // fstat on the O_PATH descriptor reports whatever OpenBeneath reached, with no read permission
  // needed.
  UniqueFd fd(current_folder->OpenBeneath(path, O_PATH));
  if (!fd.valid()) return -1;
  return ::fstat(fd.get(), status);
}

int PathCalls::LinkStat(const std::string& path, struct stat* status) {
  if (current_folder == nullptr) return ::lstat(path.c_str(), status);
  std::string name;
  // fstatat with AT_SYMLINK_NOFOLLOW on the name within its parent examines a final link itself.
  UniqueFd parent(current_folder->OpenParent(path, &name));
  if (!parent.valid()) {
    // The folder itself is no link: its entry is what opening it finds.
    if (name.empty() && current_folder->Below(path) == std::string(".")) {
      return ::fstat(current_folder->fd_, status);
    }
    return -1;
  }
  return ::fstatat(parent.get(), name.c_str(), status, AT_SYMLINK_NOFOLLOW);
}

int PathCalls::MakeFolder(const std::string& path, mode_t mode) {
  if (current_folder == nullptr) return ::mkdir(path.c_str(), mode);
  std::string name;
  UniqueFd parent(current_folder->OpenParent(path, &name));
  if (!parent.valid()) {
    // The folder itself already exists, so EEXIST is what CreateFolder expects to treat as
    // success.
    if (current_folder->Below(path) == std::string(".")) errno = EEXIST;
    return -1;
  }
  return ::mkdirat(parent.get(), name.c_str(), mode);
}

int PathCalls::RemoveFolder(const std::string& path) {
  if (current_folder == nullptr) return ::rmdir(path.c_str());
  std::string name;
  UniqueFd parent(current_folder->OpenParent(path, &name));
  // The folder itself cannot be removed, since OpenParent refuses ".".
  if (!parent.valid()) return -1;
  return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
}

int PathCalls::Unlink(const std::string& path) {
  if (current_folder == nullptr) return ::unlink(path.c_str());
  std::string name;
  UniqueFd parent(current_folder->OpenParent(path, &name));
  if (!parent.valid()) return -1;
  return ::unlinkat(parent.get(), name.c_str(), 0);
}

int PathCalls::ChangeMode(const std::string& path, mode_t mode) {
  if (current_folder == nullptr) return ::chmod(path.c_str(), mode);
  UniqueFd fd(current_folder->OpenBeneath(path, O_PATH));
  if (!fd.valid()) return -1;
  // chmod acts on the file already opened beneath, through its /proc entry, not on a path resolved
  // again.
  return ::chmod(ProcPathOf(fd.get()).c_str(), mode);
}

int PathCalls::SetTimes(const std::string& path, const struct timespec times[2]) {
  if (current_folder == nullptr) return ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  UniqueFd fd(current_folder->OpenBeneath(path, O_PATH));
  if (!fd.valid()) return -1;
  // utimensat likewise acts on the opened file through its /proc entry.
  return ::utimensat(AT_FDCWD, ProcPathOf(fd.get()).c_str(), times, 0);
}

int PathCalls::Rename(const std::string& from, const std::string& to, unsigned flags) {
  if (current_folder == nullptr) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
  }
  std::string from_name;
  std::string to_name;
  // Both parents open beneath the folder; a refusal of either returns -1 before renameat2, which
  // gets the caller's flags.
  UniqueFd from_parent(current_folder->OpenParent(from, &from_name));
  if (!from_parent.valid()) return -1;
  UniqueFd to_parent(current_folder->OpenParent(to, &to_name));
  if (!to_parent.valid()) return -1;
  return ::renameat2(from_parent.get(), from_name.c_str(), to_parent.get(), to_name.c_str(), flags);
}

}  // namespace quarnix::platform
