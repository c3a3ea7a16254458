// Parsing of a key path below a root ("SOFTWARE\Halvorn\Quarnix") into its key names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

struct RegistryKeyPath {
  std::vector<std::string_view> names;  // slices of the parsed text, as written
  std::string folded;                   // the whole path, ASCII-folded, names joined by "\"
  std::vector<std::size_t> ends;        // end of each name within `folded`

  // The folded path of the first `count` names; the root's own path is "".
  std::string_view FoldedPrefix(std::size_t count) const;
};

inline constexpr std::size_t kMaxRegistryKeyName = 255;

// 0, 161 for a leading backslash or an empty name between two backslashes, 87 for a name over
// 255 bytes. Trailing backslashes are ignored; "" is the root itself. `path` refers to `subkey`.
int ParseRegistryKeyPath(std::string_view subkey, RegistryKeyPath* path);

}  // namespace quarnix::platform
