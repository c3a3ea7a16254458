// quarnix-uninstall end to end: the installed program on scratch installations.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "uninstaller/testing/scratch_installation.h"

namespace quarnix::uninstaller {
namespace {

using testing::ScratchInstallation;

using quarnix::testing::ProgramOutcome;
using quarnix::testing::ShellQuote;

// Runs the installed program with `arguments` (a shell command tail), `input` on its stdin.
ProgramOutcome Uninstall(const ScratchInstallation& install, const std::string& arguments,
                         const std::string& input = "") {
  // printf %s passes the input exactly, without a newline. Empty input closes stdin at once, so a
  // prompt reads end of input and declines.
  return quarnix::testing::RunProgram(
      install.temp(), "printf %s " + ShellQuote(input) + " | " +
                          ShellQuote(quarnix::testing::InstalledPath("bin/quarnix-uninstall")) +
                          " " + arguments);
}

// Without a terminal only the phase lines are printed, in this order, for every plan these tests
// run.
constexpr char kPhases[] = "Removing Registry Entries\nRemoving Files\nRemoving DLLs\n";

TEST(QuarnixUninstall, UsageErrorsExitTwo) {
  ScratchInstallation install({"QelZIP"});
  struct Case {
    const char* arguments;
    const char* problem;
  };
  // Each case expects status 2, an err that starts with "quarnix-uninstall: PROBLEM" and then
  // "usage: ", and an empty out.
  const Case cases[] = {
      {"", "what to uninstall is missing"},
      {"everything", "unknown kind of uninstall \"everything\""},
      {"packages --yes", "packages needs at least one name"},
      {"components QelZIP QelNope", "\"QelNope\" is no component of Quarnix"},
      {"packages QelZIP", "\"QelZIP\" is no package of Quarnix"},
      {"complete QelZIP", "complete takes no names"},
      {"--force complete", "unknown option --force"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = Uninstall(install, c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_TRUE(outcome.err.starts_with(std::string("quarnix-uninstall: ") + c.problem + "\nusage: "))
        << c.arguments << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.arguments;
  }
  // None of the usage errors removed anything.
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelZIP.so")));
}

TEST(QuarnixUninstall, NothingToUninstallExitsOne) {
  ScratchInstallation install({"QelZIP"});
  // QelMX was never installed, so its box is disabled. With no box ticked, the command stops
  // before any prompt, --yes or not.
  const ProgramOutcome absent = Uninstall(install, "components QelMX --yes");
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.err, "QelMX is not installed.\n");
  EXPECT_EQ(absent.out, "Nothing to uninstall.\n");

  // The prompt follows the warning on the same line, and the answer "n" declines.
  const ProgramOutcome declined = Uninstall(install, "complete", "n\n");
  EXPECT_EQ(declined.status, 1);
  EXPECT_EQ(declined.out,
            "Please be sure as this will perform complete uninstall of Quarnix from path \"" +
                install.folder() + "\".\nContinue? [y/N] Nothing was uninstalled.\n");
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelZIP.so")));

  // Without InstallationPath, every kind's page prints its own not-found text and exits 1, without
  // a prompt or --yes.
  install.RemoveVendorValue("InstallationPath");
  struct Case {
    const char* arguments;
    const char* text;
  };
  for (const Case& c : {Case{"complete --yes", "Unable to find any installation for Quarnix.\n"},
                        Case{"components QelZIP", "Unable to find any installation for Quarnix components.\n"},
                        Case{"packages Oxbrin", "Unable to find any installation for Quarnix packages.\n"}}) {
    const ProgramOutcome outcome = Uninstall(install, c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.arguments;
    EXPECT_EQ(outcome.out, c.text) << c.arguments;
  }
}

TEST(QuarnixUninstall, PlansRunWithTheirPhasesAndFinalText) {
  ScratchInstallation install({"QelZIP", "QelHTTP", "QelSMTP", "QelIMAP4"});
  // The same component named twice in different cases is ticked once and named once in the
  // summary.
  const ProgramOutcome components = Uninstall(install, "components qelzip QELZIP --yes");
  EXPECT_EQ(components.status, 0) << components.err;
  EXPECT_EQ(components.out, "Uninstalling QelZIP from \"" + install.folder() + "\".\n" +
                                kPhases + "Successfully uninstalled!\n");
  EXPECT_FALSE(std::filesystem::exists(install.Path("DLLs/QelZIP.so")));
  EXPECT_FALSE(ScratchInstallation::Registered("QelZIP"));
  EXPECT_TRUE(std::filesystem::exists(install.Path("DLLs/QelHTTP.so")));

  // The Pellmora package takes QelIMAP4 with it, and the mail service program is called with -stop
  // and then -uninstall.
  const ProgramOutcome packages = Uninstall(install, "packages pellmora", "yes\n");
  EXPECT_EQ(packages.status, 0) << packages.err;
  EXPECT_EQ(packages.out, "Uninstalling Pellmora from \"" + install.folder() +
                              "\".\nContinue? [y/N] " + kPhases + "Successfully uninstalled!\n");
  EXPECT_FALSE(std::filesystem::exists(install.Path("DLLs/QelIMAP4.so")));
  EXPECT_EQ(install.Calls(), "QelSMTPService -stop\nQelSMTPService -uninstall\n");

  // A complete run removes the whole installation folder and unregisters what remained, while the
  // file outside stays untouched.
  const ProgramOutcome complete = Uninstall(install, "--yes complete");
  EXPECT_EQ(complete.status, 0) << complete.err;
  EXPECT_EQ(complete.out,
            "Please be sure as this will perform complete uninstall of Quarnix from path \"" +
                install.folder() + "\".\n" + kPhases + "Successfully uninstalled!\n");
  EXPECT_FALSE(std::filesystem::exists(install.folder()));
  EXPECT_FALSE(ScratchInstallation::Registered("QelHTTP"));
  EXPECT_EQ(install.temp().ReadFile("outside/keep.txt"), "keep");
}

}  // namespace
}  // namespace quarnix::uninstaller
