/*
 * Translates between a site's physical paths and its virtual ones as text alone. MapVirtualPath
 * joins a script's path onto the root or the current folder and normalizes the result through
 * NormalPhysicalPath. Only then does it check the result against the root, so ".." is judged on
 * where it ends. VirtualPathOf cuts the root back off a physical path.
 */
#include "script_host/virtual_paths.h"

#include <algorithm>
#include <filesystem>

#include "platform/path/path.h"

namespace quarnix::script_host {

std::string NormalPhysicalPath(std::string_view path) {
  if (platform::IsNormalAbsolutePath(path)) return std::string(path);
  std::string full;
  if (path.empty() || path.front() != '/') {
    std::error_code ignored;
    full = std::filesystem::current_path(ignored).string();
  }
  full.append("/").append(path);
  // Rebuilt component by component: "." and empty ones dropped, ".." takes one back (never
  // above "/").
  std::string normal;
  std::size_t start = 0;
  while (start < full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string_view component = std::string_view(full).substr(start, end - start);
    if (component == "..") {
      // On "..", the text is cut back to its last "/", so "/srv/www" becomes "/srv". With nothing
      // left, rfind gives npos and min turns it into size 0, so nothing is erased and the path
      // stays at "/".
      normal.erase(std::min(normal.size(), normal.rfind('/')));
    } else if (!component.empty() && component != ".") {
      normal.append("/").append(component);
    }
    start = end + 1;
  }
  return normal.empty() ? "/" : normal;
}

std::optional<std::string> MapVirtualPath(std::string_view root, std::string_view current,
                                          std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  const bool from_root = !text.empty() && text.front() == '/';
  const std::string mapped = NormalPhysicalPath(platform::JoinPath(from_root ? root : current, text));
  if (!platform::PathLiesInside(mapped, root)) return std::nullopt;
  return mapped;
}

std::string VirtualPathOf(std::string_view root, std::string_view physical) {
  if (physical.size() <= root.size()) return "/";
  return root == "/" ? std::string(physical) : std::string(physical.substr(root.size()));
}

}  // namespace quarnix::script_host
