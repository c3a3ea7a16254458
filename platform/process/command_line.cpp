/*
 * Splits a command line into a program name and arguments by the Windows convention, reading left
 * to right with one cursor that the helpers share. SplitCommandLine skips blanks and passes the
 * cursor to ProgramName for the first word and to Argument for each later one. Each helper moves
 * the cursor past the word it read and stops at the first blank outside quotes.
 */
#include "platform/process/command_line.h"

namespace quarnix::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string ProgramName(std::string_view line, size_t* at) {
  std::string name;
  bool quoted = false;
  size_t i = *at;
  // Quotes only switch grouping on and off and are dropped, and each backslash is copied, so
  // C:\dir\"x y" gives C:\dir\x y.
  for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      name += line[i];
    }
  }
  *at = i;
  return name;
}

std::string Argument(std::string_view line, size_t* at) {
  std::string argument;
  bool quoted = false;
  size_t i = *at;
  while (i < line.size() && (quoted || !IsBlank(line[i]))) {
    const char c = line[i];
    // A run of backslashes is counted before the quote rule applies. For \\\"b, the three
    // backslashes give one backslash, and the odd count makes the quote literal. With two
    // backslashes the result is one backslash, and the quote is left for the next turn, which
    // toggles quoting.
    if (c == '\\') {
      size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        argument.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          argument += '"';
          ++i;
        }
      } else {
        argument.append(slashes, '\\');
      }
    } else if (c == '"') {
      // Inside a quoted run, "" adds one literal quote and the run stays open.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        argument += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      argument += c;
      ++i;
    }
  }
  *at = i;
  return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> arguments;
  size_t at = 0;
  while (at < command_line.size() && IsBlank(command_line[at])) ++at;
  // Empty or all-blank input gives no arguments rather than an empty program name.
  if (at == command_line.size()) return arguments;
  arguments.push_back(ProgramName(command_line, &at));
  for (;;) {
    while (at < command_line.size() && IsBlank(command_line[at])) ++at;
    if (at == command_line.size()) return arguments;
    arguments.push_back(Argument(command_line, &at));
  }
}

}  // namespace quarnix::platform
