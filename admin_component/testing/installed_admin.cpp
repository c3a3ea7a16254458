/*
 * Prepares a scratch installation for tests of the installed pages by running the installed
 * command-line programs in a temporary folder. SetUp points QUARNIX_REGISTRY at a registry file
 * inside the folder and registers both component libraries with regsvr32. It then writes the
 * vendor key's InstallationPath and EnableSentrel values with quarnix-reg and copies the Admin
 * folder in. TearDown only clears the environment variable.
 */
#include "admin_component/testing/installed_admin.h"

#include <cstdlib>
#include <filesystem>

#include "platform/testing/installed_suite.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::admin::testing {

using quarnix::testing::InstalledPath;
using quarnix::testing::ShellQuote;

void InstalledAdminTest::SetUp() {
  // The canonical path resolves symbolic links, so the InstallationPath written below is the
  // resolved folder.
  root_ = std::filesystem::canonical(folder_.path()).string();
  // Set with overwrite before any program runs, so the programs started below and the in-process
  // StorePassword all use this folder's registry.
  setenv("QUARNIX_REGISTRY", (root_ + "/registry.db").c_str(), 1);
  const std::string vendor = ShellQuote(std::string(shared::kVendorKeyPath));
  // Each registration must exit with status 0, and ASSERT_EQ ends SetUp at the first one that does
  // not.
  for (const char* library : {"DLLs/QelQuarnixBox.so", "DLLs/QelZIP.so"}) {
    ASSERT_EQ(Run(Program("regsvr32") + " -s " + ShellQuote(InstalledPath(library))).status, 0);
  }
  ASSERT_EQ(Run(Program("quarnix-reg") + " add " + vendor +
                " --value InstallationPath --type REG_SZ --data " + ShellQuote(root_)).status, 0);
  ASSERT_EQ(Run(Program("quarnix-reg") + " add " + vendor +
                " --value EnableSentrel --type REG_DWORD --data 1").status, 0);
  std::filesystem::copy(InstalledPath("Admin"), root_ + "/Admin");
}

void InstalledAdminTest::TearDown() { unsetenv("QUARNIX_REGISTRY"); }

std::string InstalledAdminTest::Program(const char* name) {
  return ShellQuote(InstalledPath(std::string("bin/") + name));
}

quarnix::testing::ProgramOutcome InstalledAdminTest::Run(const std::string& command_line) {
  return quarnix::testing::RunProgram(folder_, command_line);
}

void InstalledAdminTest::StorePassword(std::string password) {
  // Encrypt replaces the plain password in place before it is stored as binary, and a non-empty
  // answer from either step fails the test.
  ASSERT_EQ(shared::SecretCipher::Encrypt(shared::SecretProfile::AdminPasswordKey, &password), "");
  ASSERT_EQ(shared::RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey,
                                               shared::kLoginPassword, password),
            "");
}

}  // namespace quarnix::admin::testing
