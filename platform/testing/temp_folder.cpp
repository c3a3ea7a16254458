/*
 * Creates a unique folder under the system temp directory for one test, resolves relative names
 * against it, writes and reads whole files there, and deletes the tree when the object goes.
 * Before remove_all, the destructor adds owner permissions to every entry except symlinks, so
 * read-only entries can be entered and deleted. Every error during cleanup is swallowed through
 * the ignored error code.
 */
#include "platform/testing/temp_folder.h"

#include <stdlib.h>

#include <sstream>
#include <stdexcept>

namespace quarnix::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarnix-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place with a unique suffix and creates the folder, so pattern
  // then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests may leave read-only files and folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Symlinks are skipped because permissions() would follow them and change targets that may lie
    // outside the folder.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Join(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string TempFolder::WriteFile(std::string_view relative, std::string_view content) const {
  const std::string full = Join(relative);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return full;
}

std::string TempFolder::ReadFile(std::string_view relative) const {
  std::ifstream in(Join(relative), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace quarnix::testing
