/*
 * Two file operations that each return "" on success or SystemHelpers' failure text. InsertWork
 * rewrites the text between a start and an end marker and keeps both markers. UniqueFileNameWork
 * creates a file under a name that does not yet exist, either empty or as a copy.
 */
#include "admin_component/installation_file_work.h"

#include "platform/path/path.h"
#include "shared/system_helpers.h"

namespace quarnix::admin {

using shared::SystemHelpers;

std::string InsertWork(std::string_view target_file, std::string_view source,
                       std::string_view start, std::string_view end) {
  std::string text;
  if (std::string failure = SystemHelpers::ReadWholeFile(target_file, &text); !failure.empty()) {
    return failure;
  }
  const std::size_t start_at = text.find(start);
  // A missing start or end marker leaves the file untouched and still reports success. For
  // example, "A[s]old[e]B" with start "[s]", end "[e]" and source "new" becomes "A[s]new\r\n[e]B".
  if (start_at == std::string::npos) return "";
  const std::size_t head_length = start_at + start.size();
  // The search begins after the start marker, so an end marker equal to the start marker finds the
  // next occurrence.
  const std::size_t end_at = text.find(end, head_length);
  if (end_at == std::string::npos) return "";
  std::string result = text.substr(0, head_length);
  result += source;
  result += "\r\n";
  result.append(text, end_at);
  return SystemHelpers::WriteWholeFile(target_file, result);
}

std::string UniqueFileNameWork(std::string_view file_name, std::int16_t copy,
                               std::string* unique_name) {
  std::string candidate(file_name);
  if (SystemHelpers::FileExists(file_name)) {
    // A name without a folder stays in the current folder rather than moving to the root.
    const std::string_view folder = platform::ParentFolder(file_name);
    const std::string_view name = platform::LastComponent(file_name);
    // The split is at the first dot, so "a.b.txt" gives base "a" and candidates "a0.b.txt",
    // "a1.b.txt" and so on.
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    // A name without a dot still gets a trailing dot: "report" gives "report0.".
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    for (unsigned long n = 0;; ++n) {
      candidate = platform::JoinPath(
          folder, std::string(base) + std::to_string(n) + "." + std::string(extension));
      if (!SystemHelpers::FileExists(candidate)) break;
    }
  }
  std::string text;
  // With copy zero the new file is created empty.
  if (copy != 0) {
    if (std::string failure = SystemHelpers::ReadWholeFile(file_name, &text); !failure.empty()) {
      return failure;
    }
  }
  // When file_name did not exist, candidate is file_name itself, and the file is created there.
  if (std::string failure = SystemHelpers::WriteWholeFile(candidate, text); !failure.empty()) {
    return failure;
  }
  *unique_name = std::move(candidate);
  return "";
}

}  // namespace quarnix::admin
