// The qelzip program end to end, as an administrator or a script host runs it: the installed
// regsvr32 registers the installed QelZIP.so, and the installed qelzip creates the object by
// its ProgID and calls it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/test_registry.h"

namespace quarnix::tools {
namespace {

using quarnix::testing::InstalledPath;
using quarnix::testing::ProgramOutcome;
using quarnix::testing::RunProgram;
using quarnix::testing::ShellQuote;

// Each test gets a fresh folder with a registry built on it, so the component is unregistered
// until the test calls Register.
class QelzipCommandTest : public ::testing::Test {
 protected:
  ProgramOutcome Register() {
    return RunProgram(folder_, ShellQuote(InstalledPath("bin/regsvr32")) + " -s " +
                                ShellQuote(InstalledPath("DLLs/QelZIP.so")));
  }

  ProgramOutcome Qelzip(const std::string& arguments) {
    // The arguments are appended unquoted, so callers wrap paths with Quoted and can pass shell
    // words such as '' for an empty value.
    return RunProgram(folder_, ShellQuote(InstalledPath("bin/qelzip")) + " " + arguments);
  }

  // A path in the test folder as one shell word.
  std::string Quoted(std::string_view relative) const {
    return ShellQuote(folder_.Join(relative));
  }

  quarnix::testing::TempFolder folder_;
  // Declared after folder_ because it is constructed from it, and members are built in declaration
  // order.
  quarnix::testing::TestRegistry registry_{folder_};
};

TEST_F(QelzipCommandTest, OperationsPrintItemsAndReportThroughTheExitStatus) {
  ASSERT_EQ(Register().status, 0);
  folder_.WriteFile("a.txt", "alpha");
  folder_.WriteFile("b.txt", "be");
  folder_.WriteFile("out/keep", "");
  // Both entries are encrypted with pw. The listing below shows PasswordRequired Yes for each,
  // with the entries in the reverse of the order they were added.
  const ProgramOutcome zipped = Qelzip("zip --zipfile " + Quoted("a.zip") + " --use-path 0 --password pw --add " +
                                Quoted("a.txt") + " --add " + Quoted("b.txt"));
  EXPECT_EQ(zipped.status, 0) << zipped.err;
  EXPECT_EQ(zipped.out, "");

  // With --page the call runs inside a page; SavedName stays empty because nothing was extracted.
  const ProgramOutcome listed = Qelzip("--page /srv/site/page.asp list --zipfile " + Quoted("a.zip"));
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "b.txt\tFile\t2\t\tYes\na.txt\tFile\t5\t\tYes\n");

  const ProgramOutcome unzipped = Qelzip("unzip --zipfile " + Quoted("a.zip") + " --target " + Quoted("out") +
                                  " --password pw --name-conflict MakeUnique");
  EXPECT_EQ(unzipped.status, 0) << unzipped.err;
  // After an extraction SavedName holds the written name, so no entry is reported as failed.
  EXPECT_EQ(unzipped.out, "b.txt\tFile\t2\tb.txt\tYes\na.txt\tFile\t5\ta.txt\tYes\n");
  EXPECT_EQ(folder_.ReadFile("out/a.txt"), "alpha");

  const ProgramOutcome deleted = Qelzip("delete --zipfile " + Quoted("a.zip") + " --add A.TXT");
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  const ProgramOutcome locked = Qelzip("extract --zipfile " + Quoted("a.zip") + " --target " + Quoted("out") +
                                " --add b.txt");
  // No --password is given for the encrypted b.txt, so IsError is 1 and ErrorReason, with its
  // newline ensured, is the whole of standard error.
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "Password required to extract given zip file\n");

  // A whitespace-only ZipFile passes ParseQelzipCommand as text; the object is what refuses it.
  const ProgramOutcome blank = Qelzip("list --zipfile '   '");
  EXPECT_EQ(blank.status, 1);
  EXPECT_EQ(blank.out, "");
  EXPECT_EQ(blank.err, "Please specify the valid ZIP file name\n");
}

TEST_F(QelzipCommandTest, OptionsSetTheMembersInTheOrderGiven) {
  ASSERT_EQ(Register().status, 0);
  folder_.WriteFile("docs/a.txt", "alpha");
  folder_.WriteFile("docs/sub/b.txt", "be");
  folder_.WriteFile("out/a.txt", "old");
  // docs.zip holds a.txt, sub and the b.txt from sub, flattened by --use-path 0; locked.zip holds
  // a.txt encrypted with pw.
  ASSERT_EQ(Qelzip("zip --zipfile " + Quoted("docs.zip") + " --use-path 0 --add-folder " + Quoted("docs")).status, 0);
  ASSERT_EQ(Qelzip("zip --zipfile " + Quoted("locked.zip") + " --use-path 0 --password pw --add " +
                   Quoted("docs/a.txt")).status, 0);
  struct Case {
    const char* name;
    std::string arguments;
    int status;
    std::string out;
    std::string err;
  };
  // The cases run in order and share the folder, and out/a.txt starts as "old". In the fifth case,
  // --create-new 0 appends to docs.zip and --subfolders 0 adds only docs/a.txt. The sixth case
  // lists that new a.txt first, ahead of the three earlier entries.
  const Case cases[] = {
      {"the last ZipFile counts", "list --zipfile " + Quoted("none.zip") + " --zipfile " + Quoted("docs.zip"),
       0, "b.txt\tFile\t2\t\tNo\nsub\tDir\t0\t\tNo\na.txt\tFile\t5\t\tNo\n", ""},
      {"a blank ZipFile last", "list --zipfile " + Quoted("docs.zip") + " --zipfile ' '", 1, "",
       "Please specify the valid ZIP file name\n"},
      {"the last NameConflict counts",
       "unzip --zipfile " + Quoted("locked.zip") + " --target " + Quoted("out") +
           " --password pw --name-conflict makeunique --name-conflict overwrite",
       0, "a.txt\tFile\t5\ta.txt\tYes\n", ""},
      {"an empty Password replaces the set one: the entry fails, as unzip's would",
       "unzip --zipfile " + Quoted("locked.zip") + " --target " + Quoted("out") + " --password pw --password ''",
       1, "a.txt\tFile\t5\t\tYes\n",
       "qelzip: a.txt: not extracted: encrypted, and the password is missing or wrong\n"},
      {"SubFolders off and appending",
       "zip --zipfile " + Quoted("docs.zip") + " --create-new 0 --use-path 0 --subfolders 0 --add-folder " +
           Quoted("docs"),
       0, "", ""},
      {"the appended entries follow", "list --zipfile " + Quoted("docs.zip"), 0,
       "a.txt\tFile\t5\t\tNo\nb.txt\tFile\t2\t\tNo\nsub\tDir\t0\t\tNo\na.txt\tFile\t5\t\tNo\n", ""},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = Qelzip(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
  }
  // The overwrite case replaced "old", and the empty-password case after it extracted nothing, so
  // a.txt keeps the overwritten contents.
  EXPECT_EQ(folder_.ReadFile("out/a.txt"), "alpha");
}

// As unzip does: the list stays on standard output, and an entry that could not be written
// makes the exit status 1 and is named on standard error; the others are extracted.
// (Extract returns no list, and its object reports no entry that fails to be written.)
TEST_F(QelzipCommandTest, AnEntryNotExtractedFailsTheRun) {
  ASSERT_EQ(Register().status, 0);
  folder_.WriteFile("docs/a.txt", "alpha");
  folder_.WriteFile("docs/b.txt", "be");
  ASSERT_EQ(Qelzip("zip --zipfile " + Quoted("docs.zip") + " --use-path 0 --add-folder " + Quoted("docs")).status, 0);
  folder_.WriteFile("out/a.txt/in-the-way", "");  // a folder where a.txt would go
  const ProgramOutcome outcome =
      Qelzip("unzip --zipfile " + Quoted("docs.zip") + " --target " + Quoted("out"));
  // unzip still extracts b.txt and prints every entry. Only a.txt has an empty SavedName, and its
  // PasswordRequired of No picks the could-not-be-written message.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "a.txt\tFile\t5\t\tNo\nb.txt\tFile\t2\tb.txt\tNo\n");
  EXPECT_EQ(outcome.err, "qelzip: a.txt: not extracted: it could not be written to the target folder\n");
  EXPECT_EQ(folder_.ReadFile("out/b.txt"), "be");
}

// Before regsvr32 has registered QelZIP.so, the message gives the line to run.
TEST_F(QelzipCommandTest, AnUnregisteredComponentSaysWhatToRun) {
  // Register is never called here. The expected hint names the library under the canonical
  // installation folder, the parent of bin.
  const std::string installation =
      std::filesystem::canonical(InstalledPath("bin")).parent_path().string();
  const ProgramOutcome outcome = Qelzip("list --zipfile " + Quoted("a.zip"));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "qelzip: cannot create QelZIP.ZIP: Invalid class string (0x800401f3): \"QelZIP.ZIP\" is "
            "not registered; to register its library, run: regsvr32 " + installation +
                "/DLLs/QelZIP.so\n");
}

TEST_F(QelzipCommandTest, UsageErrorsExitWithTwo) {
  // Each case trips a different check. "" gives no operation and compress an unknown operation;
  // --page and list --zipfile lack a value; yes is not a whole number; --unknown is an unknown
  // option. --page /p has no operation after the page, list --page /p fails because --page is only
  // taken first, and --zipfile x list is an unknown operation.
  const char* cases[] = {"", "compress", "--page", "list --zipfile", "list --create-new yes",
                         "list --unknown x", "--page /p", "list --page /p", "--zipfile x list"};
  for (const char* arguments : cases) {
    const ProgramOutcome outcome = Qelzip(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    // Only the synopsis is looked for here; the first line naming the fault is not compared.
    EXPECT_NE(outcome.err.find("usage: qelzip"), std::string::npos) << arguments;
  }
}

}  // namespace
}  // namespace quarnix::tools
