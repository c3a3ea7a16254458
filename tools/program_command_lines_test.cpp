// Every installed program answers its command line as a Linux administrator expects: --help
// and -h show the usage on standard output, --version the program and the suite's version,
// both with status 0; a usage error names the fault and shows the synopsis on standard error
// with status 2; an option never takes another option as its value.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::tools {
namespace {

using testing::ProgramOutcome;
using testing::ShellQuote;

struct Program {
  const char* name;
  const char* installed;       // beneath the installation
  const char* usage_word;      // how its synopsis starts
  std::string unknown_option;  // arguments that end in the unknown option --no-such-option
  std::string value_prefix;    // arguments before the option that takes a value
  const char* value_option;    // nullptr: the program has none
  // Without arguments: the status and the start of standard error; nullptr when it would do
  // its work (quarnix-fcgi serves on its default socket).
  int bare_status;
  const char* bare_error;
};

const Program kPrograms[] = {
    {"quarnix-reg", "bin/quarnix-reg", "usage: ", "query HKEY_LOCAL_MACHINE\\\\Q --no-such-option",
     "query HKEY_LOCAL_MACHINE\\\\Q", "--value", 2, "quarnix-reg: no command given\nusage: "},
    {"qelzip", "bin/qelzip", "usage: ", "list --no-such-option", "list", "--zipfile", 2,
     "qelzip: no operation given\nusage: "},
    {"quarnix-asp", "bin/quarnix-asp", "usage: ", "--no-such-option", "page.asp", "--query", 2,
     "quarnix-asp: no page given\nusage: "},
    {"quarnix-setup", "bin/quarnix-setup", "usage: ", "--no-such-option", "", "--unattended", 1,
     "quarnix-setup: the wizard needs a display"},
    {"quarnix-uninstall", "bin/quarnix-uninstall", "usage: ", "complete --no-such-option", "",
     nullptr, 2, "quarnix-uninstall: what to uninstall is missing\nusage: "},
    {"Uninstall", "bin/Uninstall", "usage: ", "--no-such-option", "", nullptr, 1,
     "Uninstall needs a display"},
    {"regsvr32", "bin/regsvr32", "Usage: ", "--no-such-option", "", nullptr, 2,
     "regsvr32: no library given\nUsage: "},
    {"vdiradd", "Scripts/vdiradd", "usage: ", "--no-such-option", "", nullptr, 2,
     "vdiradd: a NAME and a FOLDER are needed\nusage: "},
    {"vdirdel", "Scripts/vdirdel", "usage: ", "--no-such-option", "", nullptr, 2,
     "vdirdel: one NAME is needed\nusage: "},
    {"quarnix-web", "bin/quarnix-web", "usage: ", "--listen 127.0.0.1:0 --no-such-option",
     "--listen 127.0.0.1:0", "--user", 2, "quarnix-web: --listen ADDRESS:PORT is missing\nusage: "},
    {"quarnix-fcgi", "bin/quarnix-fcgi", "usage: ", "--no-such-option", "--listen 127.0.0.1:0",
     "--user", 0, nullptr},
};

// Test names show the program, not the bytes of the case.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class ProgramCommandLineTest : public ::testing::TestWithParam<Program> {
 protected:
  // Without a display and with a scratch registry, whatever the test's own environment holds.
  ProgramOutcome Run(const std::string& arguments) const {
    return RunProgram(folder_, "env -u DISPLAY QUARNIX_REGISTRY=" +
                                   ShellQuote(folder_.Join("registry.db")) + " " +
                                   ShellQuote(testing::InstalledPath(GetParam().installed)) +
                                   (arguments.empty() ? "" : " " + arguments));
  }

  // Status 2, nothing on standard output, "NAME: FAULT" and the synopsis on standard error.
  void ExpectUsageError(const std::string& arguments, const std::string& fault) const {
    SCOPED_TRACE(arguments);
    const Program& program = GetParam();
    const ProgramOutcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), std::string(program.name) + ": " + fault);
    const std::string synopsis = std::string("\n") + program.usage_word + program.name;
    EXPECT_EQ(outcome.err.find(synopsis), outcome.err.find('\n')) << outcome.err;
  }

  testing::TempFolder folder_;
};

TEST_P(ProgramCommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  const Program& program = GetParam();
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const ProgramOutcome outcome = Run(option);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind(std::string(program.usage_word) + program.name, 0), 0u)
        << outcome.out;
    EXPECT_NE(outcome.out.find(" --version"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
  }
  const ProgramOutcome version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(program.name) + " (Quarnix) " QUARNIX_EXPECTED_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST_P(ProgramCommandLineTest, UsageErrorsNameTheFault) {
  const Program& program = GetParam();
  ExpectUsageError(program.unknown_option, "unknown option --no-such-option");
  if (program.value_option == nullptr) return;
  const std::string option = program.value_option;
  const std::string prefix = program.value_prefix.empty() ? "" : program.value_prefix + " ";
  ExpectUsageError(prefix + option, option + " needs a value");
  // The option's value is missing; the next option is not taken in its place.
  ExpectUsageError(prefix + option + " --help", option + " needs a value");
  ExpectUsageError(prefix + option + " -h", option + " needs a value");
}

TEST_P(ProgramCommandLineTest, WithoutArgumentsSaysWhatIsMissing) {
  const Program& program = GetParam();
  if (program.bare_error == nullptr) GTEST_SKIP() << program.name << " serves without arguments";
  const ProgramOutcome outcome = Run("");
  EXPECT_EQ(outcome.status, program.bare_status);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err.rfind(program.bare_error, 0), 0u) << outcome.err;
}

std::string ProgramName(const ::testing::TestParamInfo<Program>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(InstalledPrograms, ProgramCommandLineTest, ::testing::ValuesIn(kPrograms),
                         ProgramName);

}  // namespace
}  // namespace quarnix::tools
