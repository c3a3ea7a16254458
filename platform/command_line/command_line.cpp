/*
 * Implements the suite's shared command-line conventions: the version line, the synopsis cut out
 * for usage errors, the answer to --help and --version, and the separation of option values from
 * options.
 */
#include "platform/command_line/command_line.h"

namespace quarnix::platform {

std::string_view SuiteVersion() { return QUARNIX_SUITE_VERSION; }

std::string VersionLine(std::string_view program_name) {
  return std::string(program_name) + " (Quarnix) " + std::string(SuiteVersion());
}

std::string_view UsageSynopsis(std::string_view usage) {
  // end marks the byte after the last synopsis line, and each pass looks at the first six bytes of
  // the next line. The first line must start with a usage prefix, and later lines must start with
  // a blank. With the test usage, three lines pass and the fourth, which starts with a letter,
  // stops the scan.
  std::size_t end = 0;
  while (end < usage.size()) {
    // substr clamps to what remains, so a short last line yields fewer than six bytes. A later
    // line is never empty here because end < size.
    const std::string_view line = usage.substr(end, 6);
    const bool synopsis = end == 0 ? (line.size() == 6 && (line == "usage:" || line == "Usage:"))
                                   : (line[0] == ' ');
    if (!synopsis) break;
    const std::size_t line_end = usage.find('\n', end);
    // A last line without a newline extends the synopsis to the end of the text.
    end = line_end == std::string_view::npos ? usage.size() : line_end + 1;
  }
  return usage.substr(0, end);
}

std::optional<int> AnswerHelpOrVersion(const ProgramUsage& program,
                                       const std::vector<std::string>& arguments,
                                       std::ostream& out) {
  if (arguments.empty()) return std::nullopt;
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    out << program.usage;
  } else if (arguments[0] == "--version") {
    out << VersionLine(program.name) << "\n";
  } else {
    return std::nullopt;
  }
  // Flushing makes sure the text is written before the caller acts on the status.
  out.flush();
  return kExitSuccess;
}

int ReportUsageError(const ProgramUsage& program, std::string_view fault, std::ostream& err) {
  err << program.name << ": " << fault << "\n" << UsageSynopsis(program.usage);
  err.flush();
  return kExitUsage;
}

bool LooksLikeOption(std::string_view word) {
  // The second character decides: "-1" and "-5x" are values, "-s" and "--user" are options, and a
  // lone "-" is too short to be an option.
  return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

std::string TakeOptionValue(const std::vector<std::string>& arguments, std::size_t* at,
                            std::string* value) {
  const std::string& option = arguments[*at];
  // On failure *at still points at the option and *value is untouched, so the caller can report
  // the returned fault directly.
  if (*at + 1 >= arguments.size() || LooksLikeOption(arguments[*at + 1])) {
    return option + " needs a value";
  }
  *value = arguments[++*at];
  return "";
}

}  // namespace quarnix::platform
