/*
 * Thin wrappers over the platform layer that keep the suite's message-or-empty convention:
 * platform error codes become texts, and success is "". Existence checks go through a file search.
 * Whole-file reads and writes report only failures. RunCommand collects a child's output into the
 * object's own buffer.
 */
#include "shared/system_helpers.h"

#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file_system/file_system.h"
#include "platform/path/path.h"
#include "platform/process/process.h"

namespace quarnix::shared {

std::string SystemHelpers::ErrorText(long code) { return platform::ErrorText(code); }

// The path goes to FindFiles unchanged, so a folder or a wildcard pattern that matches an entry
// also counts as an existing file.
bool SystemHelpers::FileExists(std::string_view path) {
  std::vector<platform::FoundFile> found;
  return platform::FindFiles(path, &found) == platform::kErrorSuccess;
}

bool SystemHelpers::FolderExists(std::string_view path) {
  // Only slashes: the root folder, which answers like a drive root on Windows.
  if (path.empty()) return false;
  std::vector<platform::FoundFile> found;
  // A search for "*.*" inside the path finds entries only when the path is a folder; for a file
  // path it matches nothing.
  return platform::FindFiles(platform::JoinPath(path, "*.*"), &found) == platform::kErrorSuccess;
}

std::string SystemHelpers::ReadWholeFile(std::string_view path, std::string* content) {
  // A missing file is not a failure: "" is returned and `content` is left as it was.
  if (!FileExists(path)) return "";
  std::string bytes;
  const int code = platform::ReadFileBytes(path, &bytes);
  if (code != platform::kErrorSuccess) return ErrorText(code);
  // The content is a text: it ends at the first zero byte.
  const size_t zero = bytes.find('\0');
  // For example, the 13 bytes "<html>\r\n\0tail" become the 8 bytes "<html>\r\n".
  if (zero != std::string::npos) bytes.resize(zero);
  *content = std::move(bytes);
  return "";
}

std::string SystemHelpers::WriteWholeFile(std::string_view path, std::string_view content) {
  const int code = platform::ReplaceFile(path, content);
  return code == platform::kErrorSuccess ? "" : ErrorText(code);
}

std::string SystemHelpers::RunCommand(std::string_view command_line) {
  const platform::ProcessOutcome outcome = platform::RunProcess(
      command_line, [this](std::string_view chunk) { output_.append(chunk); });
  if (outcome.code == platform::kErrorSuccess) return "";
  const std::string message = ErrorText(outcome.code);
  // The message already ends in "\r\n", so its line reads "...specified.\r\n.\n".
  output_ += "ERROR: API    = " + std::string(outcome.failed_call) + ".\n   error code = " +
             std::to_string(outcome.code) + ".\n   message    = " + message + ".\n";
  return message;
}

}  // namespace quarnix::shared
