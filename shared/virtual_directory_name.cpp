/*
 * Scans a proposed virtual directory name byte by byte and returns the refusal message at the
 * first forbidden byte, or "" when every byte passes; bytes from 0x80 upward pass.
 */
#include "shared/virtual_directory_name.h"

namespace quarnix::shared {

std::string CheckVirtualDirectoryName(std::string_view name) {
  if (name.empty()) return "A virtual directory needs a name.";
  for (char c : name) {
    // Comparing as unsigned keeps bytes from 0x80 upward out of the "< 0x20" test, where a signed
    // char would be negative.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == ' ' || c == '\t' || c == '=' || c == '[' || c == ']' || byte < 0x20 ||
        byte == 0x7F) {
      return "The virtual directory name \"" + std::string(name) +
             "\" holds a character a name cannot have (\"/\", a blank, \"=\", \"[\", \"]\" or a "
             "control character).";
    }
  }
  return "";
}

}  // namespace quarnix::shared
