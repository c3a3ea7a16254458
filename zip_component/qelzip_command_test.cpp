// End to end through the programs, as an administrator and a script host would: regsvr32
// registers the built QelZIP.so, qelzip creates the object by its ProgID and calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/automation/guid.h"
#include "platform/registry/registry.h"
#include "platform/testing/installed_suite.h"
#include "zip_component/identifiers.h"
#include "zip_component/qelzip_test_support.h"

namespace quarnix::qelzip {
namespace {

using platform::RegistryRoot;
using quarnix::testing::TempFolder;

// The regsvr32 of the installed suite. The tests run it with -s to register the built library and
// with -s -u to unregister it.
std::string Regsvr32() { return quarnix::testing::InstalledPath("bin/regsvr32"); }

// Exit status and captured output of one command line; status stays -1 until Run fills it.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Every key below HKEY_CLASSES_ROOT, as "a\b\c".
void CollectKeys(const std::string& key, std::set<std::string>* keys) {
  // Depth first: each child's path is built from its parent's, and the empty root key gives names
  // with no leading backslash.
  std::vector<std::string> names;
  platform::RegistryEnumSubkeys(RegistryRoot::kClassesRoot, key, &names);
  for (const std::string& name : names) {
    const std::string path = key.empty() ? name : key + "\\" + name;
    keys->insert(path);
    CollectKeys(path, keys);
  }
}

// Gives "<missing>" when the query fails, so a missing key or value fails the comparison visibly
// rather than looking like an empty string.
std::string DefaultValue(const std::string& key, const std::string& value_name = "") {
  platform::RegistryValue value;
  if (platform::RegistryQueryValue(RegistryRoot::kClassesRoot, key, value_name, &value) != 0) {
    return "<missing>";
  }
  return platform::TextOfStringData(value.data);
}

class QelzipCommandTest : public ::testing::Test {
 protected:
  // Runs a command line through the shell, with its output captured in the test folder.
  Outcome Run(const std::string& command_line) {
    const std::string out = folder_.Join("stdout"), err = folder_.Join("stderr");
    const std::string status = folder_.Join("status");
    // std::system reports the status of the last command, the echo. The program's own status is
    // therefore written to a file and read back.
    const std::string line =
        command_line + " >'" + out + "' 2>'" + err + "'; echo $? >'" + status + "'";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    Outcome outcome;
    outcome.status = std::atoi(folder_.ReadFile("status").c_str());
    outcome.out = folder_.ReadFile("stdout");
    outcome.err = folder_.ReadFile("stderr");
    return outcome;
  }

  Outcome Qelzip(const std::string& arguments) {
    return Run("'" + quarnix::testing::InstalledPath("bin/qelzip") + "' " + arguments);
  }

  // Single quotes keep a folder path with spaces as one shell word.
  std::string Quoted(std::string_view relative) const { return "'" + folder_.Join(relative) + "'"; }

  TempFolder folder_;
  // Declared after folder_, so folder_ is already built when it is handed in.
  testing::TestRegistry registry_{folder_};
};

TEST_F(QelzipCommandTest, UnregisteringRemovesExactlyWhatRegisteringWrote) {
  const std::string regsvr32 = "'" + Regsvr32() + "' -s '" + testing::LibraryPath() + "'";
  ASSERT_EQ(Run(regsvr32).status, 0);
  const std::string clsid = "CLSID\\" + automation::GuidToString(kClsidZip);
  const std::string typelib = "TypeLib\\" + automation::GuidToString(kLibidQelZipLib);
  std::set<std::string> keys;
  CollectKeys("", &keys);
  // The full set, so an extra key fails as surely as a missing one. It holds the ProgID and its
  // versioned form, the class and its subkeys, and type library 1.0 for locale 409 on linux64 with
  // its flags and help folder.
  const std::set<std::string> expected = {
      "QelZIP.ZIP", "QelZIP.ZIP\\CLSID", "QelZIP.ZIP\\CurVer",
      "QelZIP.ZIP.1", "QelZIP.ZIP.1\\CLSID",
      "CLSID", clsid, clsid + "\\InprocServer32", clsid + "\\ProgID", clsid + "\\Programmable",
      clsid + "\\TypeLib", clsid + "\\VersionIndependentProgID",
      "TypeLib", typelib, typelib + "\\1.0", typelib + "\\1.0\\409", typelib + "\\1.0\\409\\linux64",
      typelib + "\\1.0\\FLAGS", typelib + "\\1.0\\HELPDIR"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(DefaultValue("QelZIP.ZIP"), "ZIP Class");
  EXPECT_EQ(DefaultValue("QelZIP.ZIP.1"), "ZIP Class");
  EXPECT_EQ(DefaultValue("QelZIP.ZIP\\CurVer"), "QelZIP.ZIP.1");
  EXPECT_EQ(DefaultValue("QelZIP.ZIP\\CLSID"), automation::GuidToString(kClsidZip));
  EXPECT_EQ(DefaultValue(clsid), "ZIP Class");
  EXPECT_EQ(DefaultValue(clsid + "\\ProgID"), "QelZIP.ZIP.1");
  EXPECT_EQ(DefaultValue(clsid + "\\VersionIndependentProgID"), "QelZIP.ZIP");
  EXPECT_EQ(DefaultValue(clsid + "\\InprocServer32"),
            std::filesystem::path(testing::LibraryPath()).lexically_normal().string());
  // A named value on InprocServer32, read through value_name.
  EXPECT_EQ(DefaultValue(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(DefaultValue(clsid + "\\TypeLib"), automation::GuidToString(kLibidQelZipLib));
  EXPECT_EQ(DefaultValue(typelib + "\\1.0"), "QelZIP 1.0 Type Library");

  // Unregistering leaves only the two root keys; every key beneath them that registration wrote is
  // gone.
  ASSERT_EQ(Run("'" + Regsvr32() + "' -s -u '" + testing::LibraryPath() + "'").status, 0);
  keys.clear();
  CollectKeys("", &keys);
  EXPECT_EQ(keys, (std::set<std::string>{"CLSID", "TypeLib"}));
  // With the class gone, qelzip cannot create the object: it exits with 2 and names the ProgID on
  // stderr.
  const Outcome gone = Qelzip("list --zipfile " + Quoted("a.zip"));
  EXPECT_EQ(gone.status, 2);
  EXPECT_NE(gone.err.find("QelZIP.ZIP"), std::string::npos) << gone.err;
}

TEST_F(QelzipCommandTest, OperationsPrintItemsAndReportThroughTheExitStatus) {
  ASSERT_EQ(Run("'" + Regsvr32() + "' -s '" + testing::LibraryPath() + "'").status, 0);
  folder_.WriteFile("a.txt", "alpha");
  folder_.WriteFile("b.txt", "be");
  folder_.WriteFile("out/keep", "");
  // Zip prints nothing. The entries are stored with a password, which the last field of the
  // listings shows as Yes.
  const Outcome zipped = Qelzip("zip --zipfile " + Quoted("a.zip") + " --use-path 0 --password pw --add " +
                                Quoted("a.txt") + " --add " + Quoted("b.txt"));
  EXPECT_EQ(zipped.status, 0) << zipped.err;
  EXPECT_EQ(zipped.out, "");

  // --page goes before the command; the usage cases below reject it after the command.
  const Outcome listed = Qelzip("--page /srv/site/page.asp list --zipfile " + Quoted("a.zip"));
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "b.txt\tFile\t2\t\tYes\na.txt\tFile\t5\t\tYes\n");

  const Outcome unzipped = Qelzip("unzip --zipfile " + Quoted("a.zip") + " --target " + Quoted("out") +
                                  " --password pw --name-conflict MakeUnique");
  EXPECT_EQ(unzipped.status, 0) << unzipped.err;
  // UnZip fills the fourth field, empty in List's output, with each entry's name.
  EXPECT_EQ(unzipped.out, "b.txt\tFile\t2\tb.txt\tYes\na.txt\tFile\t5\ta.txt\tYes\n");
  EXPECT_EQ(folder_.ReadFile("out/a.txt"), "alpha");

  // The name is given in capitals, and the delete still ends with status 0.
  const Outcome deleted = Qelzip("delete --zipfile " + Quoted("a.zip") + " --add A.TXT");
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  const Outcome locked = Qelzip("extract --zipfile " + Quoted("a.zip") + " --target " + Quoted("out") +
                                " --add b.txt");
  // Without --password the encrypted entry cannot be extracted: status 1, with the reason on
  // stderr.
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "Password required to extract given zip file\n");

  // Blank after trimming: status 1 and the ZIP file message, with nothing on stdout.
  const Outcome blank = Qelzip("list --zipfile '   '");
  EXPECT_EQ(blank.status, 1);
  EXPECT_EQ(blank.out, "");
  EXPECT_EQ(blank.err, "Please specify the valid ZIP file name\n");
}

TEST_F(QelzipCommandTest, OptionsSetTheMembersInTheOrderGiven) {
  ASSERT_EQ(Run("'" + Regsvr32() + "' -s '" + testing::LibraryPath() + "'").status, 0);
  folder_.WriteFile("docs/a.txt", "alpha");
  folder_.WriteFile("docs/sub/b.txt", "be");
  folder_.WriteFile("out/a.txt", "old");
  // docs.zip holds the docs folder with its sub folder; locked.zip holds one encrypted entry.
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
  // Each repeated option replaces the value before it, the way setting a property twice would.
  // Values such as makeunique are accepted in lower case.
  const Case cases[] = {
      {"the last ZipFile counts", "list --zipfile " + Quoted("none.zip") + " --zipfile " + Quoted("docs.zip"),
       0, "b.txt\tFile\t2\t\tNo\nsub\tDir\t0\t\tNo\na.txt\tFile\t5\t\tNo\n", ""},
      {"a blank ZipFile last", "list --zipfile " + Quoted("docs.zip") + " --zipfile ' '", 1, "",
       "Please specify the valid ZIP file name\n"},
      {"the last NameConflict counts",
       "unzip --zipfile " + Quoted("locked.zip") + " --target " + Quoted("out") +
           " --password pw --name-conflict makeunique --name-conflict overwrite",
       0, "a.txt\tFile\t5\ta.txt\tYes\n", ""},
      {"an empty Password replaces the set one",
       "unzip --zipfile " + Quoted("locked.zip") + " --target " + Quoted("out") + " --password pw --password ''",
       0, "a.txt\tFile\t5\t\tYes\n", ""},
      {"SubFolders off and appending",
       "zip --zipfile " + Quoted("docs.zip") + " --create-new 0 --use-path 0 --subfolders 0 --add-folder " +
           Quoted("docs"),
       0, "", ""},
      {"the appended entries follow", "list --zipfile " + Quoted("docs.zip"), 0,
       "a.txt\tFile\t5\t\tNo\nb.txt\tFile\t2\t\tNo\nsub\tDir\t0\t\tNo\na.txt\tFile\t5\t\tNo\n", ""},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Qelzip(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
  }
  // out/a.txt held "old" before the cases; alpha shows the last NameConflict, overwrite, took
  // effect.
  EXPECT_EQ(folder_.ReadFile("out/a.txt"), "alpha");
}

TEST_F(QelzipCommandTest, UsageErrorsExitWithTwo) {
  // Each line breaks the command grammar. The cases are: no command, an unknown one, --page or
  // --zipfile without a value, a value --create-new does not take, an unknown option, --page with
  // no command or after it, and an option before the command.
  const char* cases[] = {"", "compress", "--page", "list --zipfile", "list --create-new yes",
                         "list --unknown x", "--page /p", "list --page /p", "--zipfile x list"};
  for (const char* arguments : cases) {
    const Outcome outcome = Qelzip(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    // Every usage error prints the usage line to stderr.
    EXPECT_NE(outcome.err.find("usage: qelzip"), std::string::npos) << arguments;
  }
}

}  // namespace
}  // namespace quarnix::qelzip
