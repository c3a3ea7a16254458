/*
 * Splits a key path into its names as written, an ASCII-folded copy of the path and each name's
 * end offset, from which FoldedPrefix slices the folded path of the first names.
 */
#include "platform/registry/registry_path.h"

#include <algorithm>

#include "platform/errors/error_codes.h"
#include "platform/text/text.h"

namespace quarnix::platform {

std::string_view RegistryKeyPath::FoldedPrefix(std::size_t count) const {
  if (count == 0) return {};
  return std::string_view(folded).substr(0, ends[count - 1]);
}

int ParseRegistryKeyPath(std::string_view subkey, RegistryKeyPath* path) {
  path->names.clear();
  path->ends.clear();
  while (!subkey.empty() && subkey.back() == '\\') subkey.remove_suffix(1);
  path->folded = FoldAscii(subkey);
  if (subkey.empty()) return kErrorSuccess;
  std::size_t start = 0;
  while (true) {
    // find gives npos for the last name; min clamps it to the end of the text.
    const std::size_t end = std::min(subkey.find('\\', start), subkey.size());
    const std::string_view name = subkey.substr(start, end - start);
    if (name.empty()) return kErrorBadPathName;
    if (name.size() > kMaxRegistryKeyName) return kErrorInvalidParameter;
    path->names.push_back(name);
    path->ends.push_back(end);
    if (end == subkey.size()) return kErrorSuccess;
    start = end + 1;
  }
}

}  // namespace quarnix::platform
