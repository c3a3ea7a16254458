/*
 * Builds shell lines from test data and runs them with std::system. The program's input comes from
 * /dev/null and its output goes to files in a temp folder, which are read back afterwards.
 */
#include "platform/testing/program_run.h"

#include <cstdlib>

namespace quarnix::testing {

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote inside the word closes the quoting, adds an escaped quote and reopens it: it's
      // becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string ShellWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += ShellQuote(word);
  }
  return line;
}

ProgramOutcome RunProgram(const TempFolder& folder, std::string_view command_line) {
  // The command runs in a subshell, so its redirections and its exit stay inside. The trailing
  // echo records the status even when the command fails, so system() returns non-zero only when
  // the shell itself could not run.
  const std::string line = "(" + std::string(command_line) + ") </dev/null >" +
                           ShellQuote(folder.Join("program.out")) + " 2>" +
                           ShellQuote(folder.Join("program.err")) + "; echo $? >" +
                           ShellQuote(folder.Join("program.status"));
  ProgramOutcome outcome;
  if (std::system(line.c_str()) != 0) {
    outcome.err = "the shell could not run: " + line;
    return outcome;
  }
  // The status file holds text such as "3\n", which atoi turns into 3.
  outcome.status = std::atoi(folder.ReadFile("program.status").c_str());
  outcome.out = folder.ReadFile("program.out");
  outcome.err = folder.ReadFile("program.err");
  return outcome;
}

}  // namespace quarnix::testing
