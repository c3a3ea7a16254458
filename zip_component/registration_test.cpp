// The component's registration as an administrator runs it: the installed regsvr32 registers
// and unregisters the installed QelZIP.so, and the keys it leaves are read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/automation/guid.h"
#include "platform/registry/registry.h"
#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/test_registry.h"
#include "zip_component/identifiers.h"
#include "zip_component/testing/script_zip.h"

namespace quarnix::qelzip {
namespace {

using platform::RegistryRoot;
using quarnix::testing::ProgramOutcome;
using quarnix::testing::ShellQuote;
using quarnix::testing::TempFolder;

// Every key below HKEY_CLASSES_ROOT, as "a\b\c".
void CollectKeys(const std::string& key, std::set<std::string>* keys) {
  // Walks depth first from `key`, and an empty key means the root, so CollectKeys("") lists every
  // key, for example "CLSID" and then "CLSID\{...}" below it.
  std::vector<std::string> names;
  platform::RegistryEnumSubkeys(RegistryRoot::kClassesRoot, key, &names);
  for (const std::string& name : names) {
    const std::string path = key.empty() ? name : key + "\\" + name;
    keys->insert(path);
    CollectKeys(path, keys);
  }
}

// An empty value_name asks for the key's default value. Any nonzero result from the query gives
// "<missing>", which no expected text matches.
std::string DefaultValue(const std::string& key, const std::string& value_name = "") {
  platform::RegistryValue value;
  if (platform::RegistryQueryValue(RegistryRoot::kClassesRoot, key, value_name, &value) != 0) {
    return "<missing>";
  }
  return platform::TextOfStringData(value.data);
}

class RegistrationTest : public ::testing::Test {
 protected:
  // The installed regsvr32 with `options` on the installed library.
  ProgramOutcome Regsvr32(const std::string& options) {
    // Both the program path and the library path go through ShellQuote, so spaces in the install
    // path do not split the command.
    return quarnix::testing::RunProgram(folder_, ShellQuote(quarnix::testing::InstalledPath("bin/regsvr32")) + " " + options +
                                                     " " + ShellQuote(testing::LibraryPath()));
  }

  TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
};

// Registers, checks the full key set and each value, then unregisters and checks that only the two
// top-level keys remain.
TEST_F(RegistrationTest, UnregisteringRemovesExactlyWhatRegisteringWrote) {
  ASSERT_EQ(Regsvr32("-s").status, 0);
  const std::string clsid = "CLSID\\" + automation::GuidToString(kClsidZip);
  const std::string typelib = "TypeLib\\" + automation::GuidToString(kLibidQelZipLib);
  std::set<std::string> keys;
  // Collected from the root, so keys the registration should not have written also show up.
  CollectKeys("", &keys);
  const std::set<std::string> expected = {
      "QelZIP.ZIP", "QelZIP.ZIP\\CLSID", "QelZIP.ZIP\\CurVer",
      "QelZIP.ZIP.1", "QelZIP.ZIP.1\\CLSID",
      "CLSID", clsid, clsid + "\\InprocServer32", clsid + "\\ProgID", clsid + "\\Programmable",
      clsid + "\\TypeLib", clsid + "\\VersionIndependentProgID",
      "TypeLib", typelib, typelib + "\\1.0", typelib + "\\1.0\\409", typelib + "\\1.0\\409\\linux64",
      typelib + "\\1.0\\FLAGS", typelib + "\\1.0\\HELPDIR"};
  // Comparing whole sets fails on missing keys and on extra ones.
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(DefaultValue("QelZIP.ZIP"), "ZIP Class");
  EXPECT_EQ(DefaultValue("QelZIP.ZIP.1"), "ZIP Class");
  EXPECT_EQ(DefaultValue("QelZIP.ZIP\\CurVer"), "QelZIP.ZIP.1");
  EXPECT_EQ(DefaultValue("QelZIP.ZIP\\CLSID"), automation::GuidToString(kClsidZip));
  EXPECT_EQ(DefaultValue(clsid), "ZIP Class");
  EXPECT_EQ(DefaultValue(clsid + "\\ProgID"), "QelZIP.ZIP.1");
  EXPECT_EQ(DefaultValue(clsid + "\\VersionIndependentProgID"), "QelZIP.ZIP");
  // The InprocServer32 value is compared with the normalized library path, not with the path as
  // LibraryPath() returns it.
  EXPECT_EQ(DefaultValue(clsid + "\\InprocServer32"),
            std::filesystem::path(testing::LibraryPath()).lexically_normal().string());
  EXPECT_EQ(DefaultValue(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(DefaultValue(clsid + "\\TypeLib"), automation::GuidToString(kLibidQelZipLib));
  EXPECT_EQ(DefaultValue(typelib + "\\1.0"), "QelZIP 1.0 Type Library");

  ASSERT_EQ(Regsvr32("-s -u").status, 0);
  keys.clear();
  CollectKeys("", &keys);
  // CLSID and TypeLib outlive unregistering; only their subkeys for this component are removed.
  EXPECT_EQ(keys, (std::set<std::string>{"CLSID", "TypeLib"}));
  // After unregistering, qelzip can no longer create the object, so its error text is expected to
  // name the ProgID; a.zip need not exist for that.
  const ProgramOutcome gone =
      testing::RunQelzip(folder_, "list --zipfile " + ShellQuote(folder_.Join("a.zip")));
  EXPECT_EQ(gone.status, 1);  // a failure, not a usage error
  EXPECT_NE(gone.err.find("QelZIP.ZIP"), std::string::npos) << gone.err;
}

}  // namespace
}  // namespace quarnix::qelzip
