// Path-level file-system operations with Windows semantics: every failure is reported as the
// Windows error code that the same call gives there (platform/errors/error_codes.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

struct FoundFile {
  std::string name;  // the entry's name, without its folder
  bool is_folder = false;
};

// The FindFirstFile search. A last component without "*" or "?" tests that one entry (a
// dangling symbolic link counts, as its entry exists); with wildcards it is matched against
// every entry of the folder, "." and ".." included. Returns kErrorSuccess with at least one
// entry, kErrorFileNotFound when nothing matches and kErrorPathNotFound when the folder is
// missing.
int FindFiles(std::string_view pattern, std::vector<FoundFile>* found);

// Whether the path names an existing entry, an existing folder.
bool PathExists(std::string_view path);
bool IsFolder(std::string_view path);

// CreateDirectory: kErrorAlreadyExists when the entry exists, kErrorPathNotFound when the
// parent is missing.
int CreateFolder(std::string_view path);
// Creates the folder and every missing parent; an existing folder is success.
int CreateFolders(std::string_view path);
// RemoveDirectory: only an empty folder (kErrorDirNotEmpty otherwise).
int RemoveFolder(std::string_view path);
// DeleteFile: a file or link, never a folder (kErrorAccessDenied).
int RemoveFile(std::string_view path);
// MoveFile: fails with kErrorAlreadyExists rather than replace an existing target.
int MovePath(std::string_view from, std::string_view to);
// MoveFileEx with MOVEFILE_REPLACE_EXISTING: an existing file (or link) at `to` is replaced
// in one step, so a reader sees the old file or the new one.
int MovePathReplacing(std::string_view from, std::string_view to);

// A name for a temporary file in the folder of `path`, beside it: hidden, and never the same
// twice in this process ("." + name + ".tmp" + process id + "-" + count).
std::string TemporaryNameBeside(std::string_view path);

// The whole content of a file, read under a shared lock (kErrorSharingViolation while another
// process holds the file for writing).
int ReadFileBytes(std::string_view path, std::string* content);

// Replaces the whole file atomically: a temporary file in the same folder is written, flushed
// to disk and renamed over the target, so a reader sees the old content or the new, never a
// mix. An existing file keeps its permission bits; a read-only one (no write permission for
// anyone) is refused with kErrorAccessDenied, as on Windows.
int ReplaceFile(std::string_view path, std::string_view content);

}  // namespace quarnix::platform
