// Runs the peer ZIP programs (Info-ZIP zip and unzip, Python's zipfile) for the
// interoperability tests. A command is a shell line so that tests can build pipes (an archive
// written to a non-seekable stream); arguments that come from test data go through Quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::zip::testing {

struct PeerResult {
  bool ok = false;      // the command line exited with status 0
  std::string output;   // its standard output and standard error, interleaved
};

// The argument as one single-quoted shell word.
std::string Quote(std::string_view argument);
// The arguments quoted and joined with spaces.
std::string CommandLine(const std::vector<std::string>& arguments);

// Runs `command_line` with `folder` as its current folder and a UTF-8 locale (so that the
// peers print and create non-ASCII names as UTF-8). Standard input is empty unless the line
// redirects it.
PeerResult RunPeer(const std::string& command_line, const std::string& folder);

}  // namespace quarnix::zip::testing
