// The component's tests of the paths a script hands it, with the file-system search's meaning:
// wildcards are allowed and a folder is found through its own entries.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::qelzip {

// True when a search for `path` (wildcards allowed) finds at least one file or folder.
bool PathExists(std::string_view path);

// Trailing "/" removed, "/*.*" appended, then PathExists; an empty path is never found.
bool FolderExists(std::string_view path);

// `path` itself when nothing exists there; otherwise the first free "base" + N ("." + extension)
// beside it, N = 0, 1, 2, ..., the name split at its first ".": report.txt gives report0.txt,
// data.tar.gz data0.tar.gz, README README0.
std::string MakeUniqueName(std::string_view path);

// `path` without its trailing "/" characters.
std::string_view WithoutTrailingSlashes(std::string_view path);

}  // namespace quarnix::qelzip
