/*
 * Builds shell command lines from single-quoted arguments and runs them through std::system inside
 * a given folder. The combined output is captured through a temporary file, which is removed
 * afterwards.
 */
#include "zip_engine/testing/peer_command.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarnix::zip::testing {

std::string Quote(std::string_view argument) {
  std::string quoted = "'";
  for (char c : argument) {
    if (c == '\'') {
      // A quote closes the quoted word, adds an escaped quote and reopens the word: it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string CommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += Quote(argument);
  }
  return line;
}

PeerResult RunPeer(const std::string& command_line, const std::string& folder) {
  // The output goes to a file beside the folder, not into it: tests compare folder contents.
  const std::string output_path = folder + ".peer-output";
  const std::string shell = "cd " + Quote(folder) + " && LC_ALL=C.UTF-8 LANG=C.UTF-8 " +
                            "sh -c " + Quote(command_line) + " </dev/null >" +
                            Quote(output_path) + " 2>&1";
  PeerResult result;
  // Any nonzero status from std::system counts as failure.
  result.ok = std::system(shell.c_str()) == 0;
  std::ifstream in(output_path, std::ios::binary);
  std::ostringstream output;
  output << in.rdbuf();
  result.output = output.str();
  std::error_code ignored;
  std::filesystem::remove(output_path, ignored);
  return result;
}

}  // namespace quarnix::zip::testing
