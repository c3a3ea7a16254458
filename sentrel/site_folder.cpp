#include "sentrel/site_folder.h"

namespace quarnix::sentrel {

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool ClimbsUp(std::string_view path) { return path.find("/..") != std::string_view::npos; }

bool FolderOwns(std::string_view folder, std::string_view path) {
  if (!IsAbsolutePath(folder) || !IsAbsolutePath(path)) return false;
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  if (!path.starts_with(folder)) return false;
  // The root folder has become "" here, and every absolute path continues it with "/".
  return path.size() == folder.size() || path[folder.size()] == '/';
}

}  // namespace quarnix::sentrel
