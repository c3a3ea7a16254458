/*
 * Returns `path` if no file is found there, else tries base plus 0, 1, 2, ... plus extension in
 * the same folder and returns the first free name.
 */
#include "zip_component/unique_name.h"

#include "platform/path/path.h"
#include "shared/system_helpers.h"

namespace quarnix::qelzip {

std::string MakeUniqueName(std::string_view path) {
  using shared::SystemHelpers;
  if (!SystemHelpers::FileExists(path)) return std::string(path);
  const std::string_view folder = platform::ParentFolder(path);
  const std::string_view name = platform::LastComponent(path);
  // The split is at the first dot, so ".profile" gives an empty base and "0.profile", and "a."
  // gives "a0.".
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string extension =
      dot == std::string_view::npos ? std::string() : "." + std::string(name.substr(dot + 1));
  // The loop has no upper bound and ends only when a candidate is free.
  for (unsigned long n = 0;; ++n) {
    std::string candidate =
        platform::JoinPath(folder, std::string(base) + std::to_string(n) + extension);
    if (!SystemHelpers::FileExists(candidate)) return candidate;
  }
}

}  // namespace quarnix::qelzip
