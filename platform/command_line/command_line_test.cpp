/*
 * Tests the command-line helpers against a small usage whose synopsis spans three lines, two of
 * them continuations that start with blanks. Explanatory lines follow, and these must never appear
 * in a usage error.
 */
#include "platform/command_line/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarnix::platform {
namespace {

// The first three lines form the synopsis: one starts with "usage:" and two start with a blank.
// The line "Does what a tool does." ends it.
constexpr char kUsage[] =
    "usage: tool --user NAME FILE\n"
    "            [--verbose]\n"
    "       tool --help\n"
    "Does what a tool does.\n"
    "  --user NAME   the user\n";
constexpr ProgramUsage kTool{"tool", kUsage};

TEST(ProgramCommandLine, TakesTheNextWordAsValueUnlessItIsAnOption) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // the option is arguments[0]
    const char* value;                   // nullptr: a usage fault
  };
  // A word starting with a dash is a value only when the dash stands alone or a digit follows it.
  // On failure, at and value must stay as they were, which the "unchanged" marker shows.
  const Case cases[] = {
      {"plain value", {"--user", "alice"}, "alice"},
      {"empty value", {"--user", ""}, ""},
      {"lone dash is a value", {"--user", "-"}, "-"},
      {"negative number is a value", {"--user", "-1"}, "-1"},
      {"missing at the end", {"--user"}, nullptr},
      {"another long option is not swallowed", {"--user", "--help"}, nullptr},
      {"a short option is not swallowed", {"--user", "-h"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t at = 0;
    std::string value = "unchanged";
    const std::string fault = TakeOptionValue(c.arguments, &at, &value);
    if (c.value == nullptr) {
      EXPECT_EQ(fault, "--user needs a value");
      EXPECT_EQ(at, 0u);
      EXPECT_EQ(value, "unchanged");
    } else {
      EXPECT_EQ(fault, "");
      EXPECT_EQ(at, 1u);
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ProgramCommandLine, AnswersHelpAndVersionOnlyAsTheFirstArgument) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool answered;
    std::string out;
  };
  const std::string version = "tool (Quarnix) " + std::string(SuiteVersion()) + "\n";
  // Only arguments[0] is looked at. A help word after "--" or after an option is left to the
  // program, and "-h" still answers when more words follow.
  const Case cases[] = {
      {"long help", {"--help"}, true, kUsage},
      {"short help", {"-h", "ignored"}, true, kUsage},
      {"version", {"--version"}, true, version},
      {"no arguments", {}, false, ""},
      {"help as a later word", {"--", "--help"}, false, ""},
      {"help after an option", {"--user", "--help"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    const std::optional<int> status = AnswerHelpOrVersion(kTool, c.arguments, out);
    EXPECT_EQ(status.has_value(), c.answered);
    if (c.answered) {
      EXPECT_EQ(*status, kExitSuccess);
    }
    // A case that is not answered must write nothing at all.
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(ProgramCommandLine, UsageErrorNamesTheFaultAndShowsTheSynopsisOnly) {
  std::ostringstream err;
  EXPECT_EQ(ReportUsageError(kTool, "--user needs a value", err), kExitUsage);
  EXPECT_EQ(err.str(),
            "tool: --user needs a value\n"
            "usage: tool --user NAME FILE\n"
            "            [--verbose]\n"
            "       tool --help\n");
  // An upper-case "Usage:" counts too, and a synopsis without a final newline is returned whole.
  EXPECT_EQ(UsageSynopsis("Usage: regsvr32 [-s] [-u] LIBRARY\n"),
            "Usage: regsvr32 [-s] [-u] LIBRARY\n");
  EXPECT_EQ(UsageSynopsis("usage: x"), "usage: x");
  // A text without a synopsis shows nothing rather than its whole explanation.
  EXPECT_EQ(UsageSynopsis("Runs things.\n usage: later\n"), "");
}

// The version must not be empty, and it is the one embedded in every program's version line.
TEST(ProgramCommandLine, VersionIsTheSuitesOwn) {
  EXPECT_FALSE(SuiteVersion().empty());
  EXPECT_EQ(VersionLine("qelzip"), "qelzip (Quarnix) " + std::string(SuiteVersion()));
}

}  // namespace
}  // namespace quarnix::platform
