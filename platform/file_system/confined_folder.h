// A folder held open by its descriptor, and every file beneath it reached from that descriptor:
// the one way the suite opens paths served or written on a customer's behalf.
//
// What it promises:
// - A path is taken beneath the folder or not at all. Symbolic links that stay beneath it are
//   followed; a link that leads out of it, an absolute link and a ".." that climbs out fail
//   with access denied, wherever they sit on the path and whenever they appear: the kernel
//   resolves the path from the folder's descriptor in the same call that opens it, so there is
//   no moment between a check and the use of what was checked.
// - Whether a path's text lies in the folder is judged by platform::PathLiesInside, against the
//   folder's path as given or as the kernel found it when the folder was opened.
// - While a ConfinementScope stands on a thread, every path-level call of the platform's file
//   facilities on that thread (File::Open, the attributes and times, folders, searches,
//   moves, removals, reads and versions) acts beneath its folder, so code written for plain
//   paths (the ZIP engine) is confined without a change to its calls.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system/file_version.h"

namespace quarnix::platform {

class ConfinedFolder {
 public:
  ConfinedFolder() = default;
  ~ConfinedFolder();
  ConfinedFolder(const ConfinedFolder&) = delete;
  ConfinedFolder& operator=(const ConfinedFolder&) = delete;

  // Opens the absolute `folder`. Links on the way to the folder itself are followed: where a
  // site's folder lies is the administrator's choice, what lies beneath it the customer's.
  // Returns a Windows error code.
  int Open(std::string_view folder);
  bool IsOpen() const { return fd_ >= 0; }
  // The folder as given, without trailing slashes.
  const std::string& path() const { return path_; }

  // The text of `path` below the folder ("." for the folder itself), from the folder's path as
  // given, as found when it was opened, or else from where `path` leads now through links;
  // nothing when it lies in none of them.
  std::optional<std::string> Below(std::string_view path) const;

  // Opens the absolute `path` beneath the folder as open(2) would with `flags` and `mode`
  // (close-on-exec added): the descriptor, or -1 with errno set (EACCES for a path whose text
  // or links lead out of the folder).
  int OpenBeneath(std::string_view path, int flags, unsigned mode = 0) const;

  // ReadFileBytes and VersionOf, beneath the folder.
  int ReadFile(std::string_view path, std::string* content) const;
  int VersionOf(std::string_view path, FileVersion* version) const;

 private:
  friend class PathCalls;
  // The folder holding the last component of `path`, opened beneath this folder (O_PATH), and
  // that component's name; -1 with errno set when there is none beneath ("..", the folder
  // itself: `*name` is then "").
  int OpenParent(std::string_view path, std::string* name) const;
  // Where the kernel found the folder, asked only when a path is not below the folder as
  // given (most are: one system call fewer per request served).
  const std::string& RealPath() const;

  int fd_ = -1;
  std::string path_;
  mutable std::mutex real_path_mutex_;
  mutable std::optional<std::string> real_path_;
};

// What OpenBeneath does where the kernel has no openat2 (before Linux 5.6, or under a tool such
// as valgrind that does not know the call): `relative` is walked from `folder_fd` one folder at
// a time and no symbolic link is followed at all, nor any "..": stricter than the kernel's
// beneath-resolution, never looser. The descriptor, or -1 with errno set (EACCES for a link or
// a ".." on the way).
int OpenBeneathWithoutLinks(int folder_fd, std::string_view relative, int flags, unsigned mode);

// Confines the calling thread's path-level file calls to `folder` until the scope ends; the
// scope it replaced comes back then. The folder must outlive the scope and every thread the
// scope is handed to (Current).
class ConfinementScope {
 public:
  // A null folder confines nothing (a worker handed an unconfined owner's Current()).
  explicit ConfinementScope(const ConfinedFolder* folder);
  ~ConfinementScope();
  ConfinementScope(const ConfinementScope&) = delete;
  ConfinementScope& operator=(const ConfinementScope&) = delete;

  // The folder the calling thread is confined to, or null: for handing to worker threads.
  static const ConfinedFolder* Current();

 private:
  const ConfinedFolder* previous_;
};

}  // namespace quarnix::platform
