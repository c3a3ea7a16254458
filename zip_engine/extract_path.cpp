#include "zip_engine/extract_path.h"

#include <vector>

#include "platform/file/file.h"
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

ExtractPathCheck CheckExtractPath(const std::string& root, std::string_view part, bool look_at_name) {
  std::vector<std::string_view> components;
  ForEachComponent(part, [&](std::string_view component, bool) {
    if (!component.empty() && component != ".") components.push_back(component);
    return true;
  });
  ExtractPathCheck check;
  check.folders = components.empty() ? 0 : static_cast<int>(components.size()) - 1;
  std::string path = root;
  const size_t looked_at = look_at_name ? components.size() : static_cast<size_t>(check.folders);
  for (size_t i = 0; i < looked_at; ++i) {
    path += '/';
    path += components[i];
    // One look at the path itself per component: many small entries make this a hot path.
    platform::FileIdentity identity;
    const platform::LinkStatus status = platform::GetLinkStatus(path, &identity);
    if (status == platform::LinkStatus::kLink) {
      check.through_link = true;
      break;
    }
    if (status == platform::LinkStatus::kMissing) break;
    if (i + 1 == components.size()) {
      check.exists = true;
    } else {
      ++check.found;
      check.deepest = identity;
    }
  }
  return check;
}

bool CreateFolderPath(const std::string& path) {
  const std::string folder(platform::WithoutTrailingSlashes(path));
  if (folder.empty() || folder == "/" || platform::FolderExists(folder)) return true;
  if (platform::GetFileAttributes(folder) != platform::kInvalidFileAttributes) return false;
  const std::string parent(platform::ParentFolder(folder));
  if (!parent.empty() && !CreateFolderPath(parent)) return false;
  return platform::CreateFolder(folder);
}

platform::File CreateExtractedFile(const std::string& path, bool parent_found) {
  // A parent found on the way is a folder already, or a file the open below fails on, as
  // creating folders would.
  if (!parent_found) CreateFolderPath(std::string(platform::ParentFolder(path)));
  platform::File output;
  // A link placed at the file's own name after the path was checked is not followed either.
  output.Open(path, platform::FileMode::kCreate, true);
  return output;
}

ExtractStamp StampExtractedFile(const std::string& path, std::time_t time, uint32_t attributes) {
  if (!platform::SetFileTime(path, time)) return ExtractStamp::kTimeNotSet;
  if (!platform::SetFileAttributes(path, attributes)) return ExtractStamp::kAttributesNotSet;
  return ExtractStamp::kStamped;
}

}  // namespace quarnix::zip
