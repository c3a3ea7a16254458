// Running a program as a test's user would, from a shell line, and reading what it printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace quarnix::testing {

// The text as one single-quoted shell word, whatever it holds.
std::string ShellQuote(std::string_view text);
// The words quoted and joined with spaces.
std::string ShellWords(const std::vector<std::string>& words);

// What a program run left behind.
struct ProgramOutcome {
  int status = -1;  // the exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `command_line` through the shell (test data in it goes through ShellQuote), with an
// empty standard input; its output is captured in files inside `folder`. When the shell
// itself cannot run, the status is -1 and `err` says so.
ProgramOutcome RunProgram(const TempFolder& folder, std::string_view command_line);

}  // namespace quarnix::testing
