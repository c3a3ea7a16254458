/*
 * Every helper trims trailing slashes through WithoutTrailingSlashes first, so "a", "a/" and "a//"
 * are treated alike and the root keeps its one slash. WithoutTrailingSlashes, ParentFolder and
 * LastComponent return views into the caller's text, so that text must outlive the result.
 * JoinPath builds a new string.
 */
#include "platform/path/path.h"

namespace quarnix::platform {

std::string_view WithoutTrailingSlashes(std::string_view path) {
  const size_t last = path.find_last_not_of('/');
  // With no character other than '/', substr(0, 1) gives "" for "" and "/" for any run of slashes:
  // "///" becomes "/".
  if (last == std::string_view::npos) return path.substr(0, 1);  // "" or the root
  return path.substr(0, last + 1);
}

std::string_view ParentFolder(std::string_view path) {
  path = WithoutTrailingSlashes(path);
  if (path == "/") return {};
  const size_t slash = path.rfind('/');
  // No slash left means a bare name such as "a", whose parent is "no folder".
  if (slash == std::string_view::npos) return {};
  // Keeping the slash at `slash` lets "/a" give "/" rather than "". The second trim folds repeated
  // slashes, so "/a//b" gives "/a".
  return WithoutTrailingSlashes(path.substr(0, slash + 1));
}

std::string_view LastComponent(std::string_view path) {
  path = WithoutTrailingSlashes(path);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  folder = WithoutTrailingSlashes(folder);
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  // No separator is added after "" (a bare name) or "/" (which already ends in one), so "/" plus
  // "a.zip" is "/a.zip", not "//a.zip".
  if (!folder.empty() && folder != "/") path += '/';
  path.append(name);
  return path;
}

bool IsNormalAbsolutePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  if (path == "/") return true;
  if (path.back() == '/') return false;
  return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
         path.find("/../") == std::string_view::npos && !path.ends_with("/.") &&
         !path.ends_with("/..");
}

bool PathLiesInside(std::string_view path, std::string_view folder) {
  if (folder.empty() || folder.front() != '/' || path.empty() || path.front() != '/') return false;
  folder = WithoutTrailingSlashes(folder);
  // starts_with alone would accept "/srv/shop2" for the folder "/srv/shop". The boundary check
  // below rejects it because the next character there is '2'.
  if (!path.starts_with(folder)) return false;
  // The root folder keeps its "/", which is already the boundary.
  return folder == "/" || path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace quarnix::platform
