/*
 * Tests paths through the platform's file search, so wildcards match and a folder is found through
 * its own entries. MakeUniqueName uses the same test to find a free name beside a taken one.
 */
#include "zip_component/path_checks.h"

#include <vector>

#include "platform/file_system/file_system.h"

namespace quarnix::qelzip {

bool PathExists(std::string_view path) {
  if (path.empty()) return false;
  std::vector<platform::FoundFile> found;
  // A failed search and an empty result both count as not found.
  return platform::FindFiles(path, &found) == 0 && !found.empty();
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

bool FolderExists(std::string_view path) {
  const std::string_view folder = WithoutTrailingSlashes(path);
  if (folder.empty()) return false;
  return PathExists(std::string(folder) + "/*.*");
}

std::string MakeUniqueName(std::string_view path) {
  if (!PathExists(path)) return std::string(path);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Split at the first dot: data.tar.gz gives base "data" and extension ".tar.gz".
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string extension =
      dot == std::string_view::npos ? std::string() : "." + std::string(name.substr(dot + 1));
  // With report.txt and report0.txt taken, n = 0 fails and report1.txt is returned.
  for (unsigned long n = 0;; ++n) {
    std::string candidate = folder + std::string(base) + std::to_string(n) + extension;
    if (!PathExists(candidate)) return candidate;
  }
}

}  // namespace quarnix::qelzip
