// SystemHelpers: the small stateless helpers every deliverable compiles in. Failures are
// reported as a message text, success as "" (the convention of the whole suite).
#pragma once

#include <string>
#include <string_view>

namespace quarnix::shared {

class SystemHelpers {
 public:
  // The system's message for a Windows error code, ending in "\r\n"; any number is accepted.
  static std::string ErrorText(long code);

  // Whether a file search for the unchanged path finds an entry.
  static bool FileExists(std::string_view path);
  // Whether the path names a folder: trailing "/" are removed and "/*.*" is searched for,
  // which finds at least "." in any folder. "/" itself is the root folder; "" is no folder.
  static bool FolderExists(std::string_view path);

  // Sets `content` to the file's bytes up to its first zero byte. A missing file reads
  // nothing and leaves `content` as it was; any other failure returns its error text and
  // leaves `content` as well.
  static std::string ReadWholeFile(std::string_view path, std::string* content);
  // Replaces the file's whole content (creating the file), atomically: a reader sees the old
  // content or the new one.
  static std::string WriteWholeFile(std::string_view path, std::string_view content);

  // Runs the command line and returns once its output has ended. Everything the command
  // writes to its standard output and standard error is appended to output(). When the
  // command cannot be started, the runner's error report is appended to output() and the
  // error text is returned; what the command itself does is never a failure of the runner.
  std::string RunCommand(std::string_view command_line);
  const std::string& output() const { return output_; }

 private:
  std::string output_;
};

}  // namespace quarnix::shared
