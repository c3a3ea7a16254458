#include "zip_component/unique_name.h"

#include "shared/system_helpers.h"

namespace quarnix::qelzip {

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string MakeUniqueName(std::string_view path) {
  using shared::SystemHelpers;
  if (!SystemHelpers::FileExists(path)) return std::string(path);
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string extension =
      dot == std::string_view::npos ? std::string() : "." + std::string(name.substr(dot + 1));
  for (unsigned long n = 0;; ++n) {
    std::string candidate = folder + std::string(base) + std::to_string(n) + extension;
    if (!SystemHelpers::FileExists(candidate)) return candidate;
  }
}

}  // namespace quarnix::qelzip
