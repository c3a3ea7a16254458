/*
 * Checks WriteDefaultPolicy against whole Admin.ini texts, before and after. Each case runs twice
 * to show that a second registration changes nothing. Further tests cover the registry key it
 * makes first, the library version it reads, and how it stops on an unwritable Admin.ini or a
 * missing folder. Each test gets a fresh temporary folder with a test registry bound to it. The
 * table cases share that one folder and overwrite Admin.ini and the library file before each run.
 */
#include "setup_helper/default_policy.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/registry/registry.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

class DefaultPolicyTest : public ::testing::Test {
 protected:

  std::string AdminIni() const { return folder_.ReadFile("Admin.ini"); }
  void SetAdminIni(const std::string& content) const { folder_.WriteFile("Admin.ini", content); }

  // Declared before registry_, so the folder already exists when the test registry is built from
  // it.
  testing::TempFolder folder_;
  testing::TestRegistry registry_{folder_};
};

// One table row: the Admin.ini text before, and the exact text expected after one registration of
// the component, compared byte for byte.
struct PolicyCase {
  const char* name;
  const char* component;
  const char* before;  // Admin.ini; CR LF endings kept as written
  const char* after;
};

// The library QelZIP.so in these cases has no note: its version is "1.0".
const PolicyCase kCases[] = {
    {"FirstInstallIntoEmptyFile", "QelZIP", "",
     "[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n[Versions]\r\nQelZIP=1.0\r\n"},
    {"ListedInAnyCaseStaysAsItWas", "QelZIP",
     "[Settings]\r\nInstalled=QelPOP3, qelzip\r\nDefault=QelPOP3, qelzip\r\n",
     "[Settings]\r\nInstalled=QelPOP3, qelzip\r\nDefault=QelPOP3, qelzip\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n[Versions]\r\nQelZIP=1.0\r\n"},
    {"NewNameAppendedWithoutBlank", "QelMX",
     "[Settings]\r\nInstalled=QelPOP3, qelzip\r\nDefault=\r\n",
     "[Settings]\r\nInstalled=QelPOP3, qelzip,QelMX\r\nDefault=QelMX\r\n"
     "[AllMethods]\r\nQelMX=All, Lookup, MXRecords, VerifySMTP\r\n"
     "[DefaultMethods]\r\nQelMX=All\r\n[Versions]\r\nQelMX=1.0\r\n"},
    {"SameVersionLeavesUpdatesAlone", "QelZIP",
     "[Versions]\r\nQelZIP=1.0\r\n[Updates]\r\nQelZIP=1.0\r\n",
     "[Versions]\r\nQelZIP=1.0\r\n[Updates]\r\nQelZIP=1.0\r\n"
     "[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n"},
    {"LowerVersionWithdrawsTheUpdate", "QelZIP",
     "[Versions]\r\nQelZIP=0.9\r\n[Updates]\r\nQelZIP=1.0\r\nQelMX=2.0\r\n",
     "[Versions]\r\nQelZIP=1.0\r\n[Updates]\r\nQelMX=2.0\r\n"
     "[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n"},
    {"TextualComparisonHigherLeavesIt", "QelZIP",
     "[Versions]\r\nQelZIP=1.00\r\n[Updates]\r\nQelZIP=1.1\r\n",
     "[Versions]\r\nQelZIP=1.0\r\n[Updates]\r\nQelZIP=1.1\r\n"
     "[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n"},
    {"NewComponentsEmptyStaysFilledGoes", "QelZIP",
     "[NewComponents]\r\nQelZIP=\r\nQelMX=2.0\r\n",
     "[NewComponents]\r\nQelZIP=\r\nQelMX=2.0\r\n"
     "[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n[Versions]\r\nQelZIP=1.0\r\n"},
    {"LastNewComponentTakesItsSection", "QelZIP", "[NewComponents]\r\nQelZIP=1.0\r\n",
     "[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"
     "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n"
     "[DefaultMethods]\r\nQelZIP=All\r\n[Versions]\r\nQelZIP=1.0\r\n"},
    {"UnknownComponentGetsNoCatalogue", "QelWidget", "",
     "[Settings]\r\nInstalled=QelWidget\r\nDefault=QelWidget\r\n"
     "[DefaultMethods]\r\nQelWidget=All\r\n[Versions]\r\nQelWidget=1.0\r\n"},
    {"LfEndingsAreKept", "QelZIP", "[Settings]\nInstalled=QelZIP\n",
     "[Settings]\nInstalled=QelZIP\nDefault=QelZIP\n"
     "[AllMethods]\nQelZIP=All, Delete, Extract, List , UnZip, Zip\n"
     "[DefaultMethods]\nQelZIP=All\n[Versions]\nQelZIP=1.0\n"},
};

// Sections the file lacks are appended in the order Settings, AllMethods, DefaultMethods,
// Versions, while existing ones are edited in place; for example, Versions 0.9 becomes 1.0 in
// LowerVersionWithdrawsTheUpdate. The Updates entry goes only when the previously recorded version
// is lower than the library's as text. So 0.9 against 1.0 removes it, 1.0 against 1.0 keeps it,
// and 1.00 counts as higher than 1.0, so it stays.
TEST_F(DefaultPolicyTest, AdminIniBeforeAndAfter) {
  for (const PolicyCase& c : kCases) {
    SetAdminIni(c.before);
    // A file that is not a library with a version note, so its version falls back to "1.0", which
    // every expected text records.
    folder_.WriteFile("DLLs/" + std::string(c.component) + ".so", "not an ELF file");
    EXPECT_EQ(WriteDefaultPolicy(folder_.path(), c.component), "") << c.name;
    EXPECT_EQ(AdminIni(), c.after) << c.name;
    // Twice: one entry per list, the same file.
    EXPECT_EQ(WriteDefaultPolicy(folder_.path(), c.component), "") << c.name;
    // On the second run the recorded version already equals the library's, so nothing more is
    // withdrawn and no list gains a second entry.
    EXPECT_EQ(AdminIni(), c.after) << c.name << " (again)";
  }
}

// Passes the name in lower case: the key is made under that spelling, and the method catalogue is
// still found and written under the name as passed.
TEST_F(DefaultPolicyTest, CreatesTheComponentsRegistryKeyAsPassed) {
  ASSERT_EQ(WriteDefaultPolicy(folder_.path(), "qelzip"), "");
  // A successful delete of the key ending in \qelzip is what shows the key was made under exactly
  // that name.
  EXPECT_EQ(shared::RegistryStore::DeleteKey(
                shared::kVendorRoot, std::string(shared::kVendorKey) + "\\qelzip"),
            "");
  // The key's name is the one passed, and the catalogue entry is found without case.
  EXPECT_NE(AdminIni().find("qelzip=All, Delete, Extract, List , UnZip, Zip"), std::string::npos);
}

TEST_F(DefaultPolicyTest, VersionComesFromTheLibrarysNote) {
  // The test program's own note stands in for a component library's.
  ::mkdir(folder_.Join("DLLs").c_str(), 0755);
  // The symlink makes the library path resolve to the running test binary, whose version note is
  // expected to read "6.2-test".
  ASSERT_EQ(::symlink("/proc/self/exe", folder_.Join("DLLs/QelZIP.so").c_str()), 0);
  EXPECT_EQ(ComponentVersion(folder_.path(), "QelZIP"), "6.2-test");
  // No file at all gives the same "1.0" fallback as a file without a note.
  EXPECT_EQ(ComponentVersion(folder_.path(), "QelMissing"), "1.0");
}

TEST_F(DefaultPolicyTest, AReadOnlyAdminIniStopsTheWritesAndStaysAsItWas) {
  // No write permission for anyone: refused as Windows refuses a read-only file, root included.
  SetAdminIni("[Settings]\r\nInstalled=QelMX\r\n");
  ::chmod(folder_.Join("Admin.ini").c_str(), 0444);
  // The first write to Admin.ini is refused and its error text returned, after the registry key
  // was already made.
  EXPECT_EQ(WriteDefaultPolicy(folder_.path(), "QelZIP"), "Access is denied.\r\n");
  ::chmod(folder_.Join("Admin.ini").c_str(), 0644);
  // The content is the setup text unchanged: the refusal came before any list entry was written.
  EXPECT_EQ(AdminIni(), "[Settings]\r\nInstalled=QelMX\r\n");
  // The registry key, the first step, was made and stays.
  EXPECT_EQ(platform::RegistryKeyExists(shared::kVendorRoot,
                                       std::string(shared::kVendorKey) + "\\QelZIP"),
            0);
}

TEST_F(DefaultPolicyTest, MissingInstallationFolderIsReportedNotCreated) {
  const std::string missing = folder_.Join("nowhere");
  EXPECT_EQ(WriteDefaultPolicy(missing, "QelZIP"),
            "The system cannot find the path specified.\r\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Admin.ini being a folder makes the file write fail. Only a non-empty error is required, not its
// exact text, and the registry key from the first step still stands.
TEST_F(DefaultPolicyTest, AnAdminIniThatCannotBeWrittenStopsAfterTheRegistryKey) {
  ::mkdir(folder_.Join("Admin.ini").c_str(), 0755);  // a folder where the file belongs
  EXPECT_NE(WriteDefaultPolicy(folder_.path(), "QelZIP"), "");
  EXPECT_EQ(platform::RegistryKeyExists(shared::kVendorRoot,
                                       std::string(shared::kVendorKey) + "\\QelZIP"),
            0);
}

}  // namespace
}  // namespace quarnix::setup
