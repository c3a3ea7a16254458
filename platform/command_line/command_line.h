// What every program of the suite answers on its command line, as Linux administrators expect
// of a command: --help and -h show the usage on standard output, --version the program's name
// and the suite's version, both with exit status 0; a usage error shows one line naming the
// fault and the usage's synopsis on standard error, exit status 2; other failures exit 1
// unless a program documents its own codes. An option that takes a value never takes another
// option as that value.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The suite's version, the one the build stamps into the components' version notes.
std::string_view SuiteVersion();

struct ProgramUsage {
  std::string_view name;   // "qelzip"
  std::string_view usage;  // its synopsis first: lines starting "usage:" and their continuations
};

// "NAME (Quarnix) VERSION".
std::string VersionLine(std::string_view program_name);

// The synopsis of a usage text: its leading lines that start with "usage:" (any letter case)
// or with a blank, each with its line end.
std::string_view UsageSynopsis(std::string_view usage);

// When the first argument is --help, -h or --version: writes the usage or the version line to
// `out` and returns kExitSuccess. Otherwise nothing is written. Only the first argument
// counts, so a later word such as a name "--help" after "--" stays what it is.
std::optional<int> AnswerHelpOrVersion(const ProgramUsage& program,
                                       const std::vector<std::string>& arguments,
                                       std::ostream& out);

// Writes "NAME: FAULT" and the usage's synopsis to `err`; returns kExitUsage.
int ReportUsageError(const ProgramUsage& program, std::string_view fault, std::ostream& err);

// True for a word that reads as an option ("-s", "--user"); "", "-" and negative numbers
// ("-1") are values.
bool LooksLikeOption(std::string_view word);

// The value of the option arguments[*at]: the next word, unless there is none or it reads as
// an option. On success *at is the value's index. "" or the usage fault
// "OPTION needs a value".
std::string TakeOptionValue(const std::vector<std::string>& arguments, std::size_t* at,
                            std::string* value);

}  // namespace quarnix::platform
