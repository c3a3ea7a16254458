#include "zip_engine/extract_path.h"

#include "platform/file/file_attributes.h"
#include "platform/path/path.h"

namespace quarnix::zip {
namespace {

template <typename Visit>
bool ForEachComponent(std::string_view path, Visit visit) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (!visit(path.substr(start, slash - start), slash == path.size())) return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

bool MakeExtractPart(std::string_view name, bool keep_folders, bool directory, std::string& part) {
  if (keep_folders) {
    size_t first = name.find_first_not_of('/');
    name = first == std::string_view::npos ? std::string_view() : name.substr(first);
  } else {
    while (directory && !name.empty() && name.back() == '/') name.remove_suffix(1);
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name = name.substr(slash + 1);
  }
  if (name.empty()) return false;
  bool safe = ForEachComponent(name, [&](std::string_view component, bool last) {
    if (component == "..") return false;
    // A file needs a name of its own; a folder may end in "/" or ".".
    return directory || !last || (!component.empty() && component != ".");
  });
  if (!safe) return false;
  part.assign(name);
  return true;
}

ExtractPathCheck CheckExtractPath(const std::string& root, std::string_view part) {
  std::string path = root;
  bool link = false;
  int found = 0;
  bool last_seen = false;
  ForEachComponent(part, [&](std::string_view component, bool last) {
    if (component.empty() || component == ".") return true;
    last_seen = last;
    path += '/';
    path += component;
    // One look at the path itself per component: many small entries make this a hot path.
    const platform::LinkStatus status = platform::GetLinkStatus(path);
    if (status == platform::LinkStatus::kLink) {
      link = true;
      return false;
    }
    // Below a missing path nothing exists, so nothing can be a link.
    if (status == platform::LinkStatus::kMissing) return false;
    if (!last) ++found;
    return true;
  });
  if (link) return ExtractPathCheck::kThroughLink;
  // Reaching the last component means every one before it was found.
  return last_seen && found > 0 ? ExtractPathCheck::kParentFound : ExtractPathCheck::kParentUnknown;
}

bool CreateFolderPath(const std::string& path) {
  const std::string folder(platform::WithoutTrailingSlashes(path));
  if (folder.empty() || folder == "/" || platform::FolderExists(folder)) return true;
  if (platform::GetFileAttributes(folder) != platform::kInvalidFileAttributes) return false;
  const std::string parent(platform::ParentFolder(folder));
  if (!parent.empty() && !CreateFolderPath(parent)) return false;
  return platform::CreateFolder(folder);
}

}  // namespace quarnix::zip
