#include "sentrel/site_folder.h"

#include "platform/path/path.h"

namespace quarnix::sentrel {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool ClimbsUp(std::string_view path) { return path.find("/..") != std::string_view::npos; }

bool FolderOwns(std::string_view folder, std::string_view path) {
  if (!IsAbsolutePath(folder) || !IsAbsolutePath(path)) return false;
  folder = platform::WithoutTrailingSlashes(folder);
  if (!path.starts_with(folder)) return false;
  // The root folder keeps its "/", which is already the boundary.
  return folder == "/" || path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace quarnix::sentrel
