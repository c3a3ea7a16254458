// Free names for UnZip's unique naming.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::qelzip {

// `path` itself when a file search finds nothing there; otherwise the first free
// "base" + N ("." + extension) beside it, N = 0, 1, 2, ..., the name split at its first ".":
// report.txt gives report0.txt, data.tar.gz data0.tar.gz, README README0.
std::string MakeUniqueName(std::string_view path);

}  // namespace quarnix::qelzip
