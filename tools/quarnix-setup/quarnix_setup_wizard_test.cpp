// The real wizard on an X display: Xvfb and xdotool, driven by scripts/drive_setup_wizard.sh
// through the password page (a refused short password first), "Yes, Please" on the advanced
// setup page and the default virtual directory names; then what the installation stored.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/process/run_program.h"
#include "platform/testing/temp_folder.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::tools {
namespace {

using shared::RegistryStore;

// Each run starts from a copy of the test installation in a scratch folder, so the stored results
// checked below come from this run alone.
TEST(QuarnixSetupWizard, StoresWhatWasTypedAndChosenOnThePages) {
  testing::TempFolder scratch;
  const std::string install = scratch.Join("install");
  std::filesystem::copy(QUARNIX_TEST_INSTALL_DIR, install,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::copy_symlinks);
  // With the three INI files removed, the values read from WebServer.ini and Admin.ini at the end
  // can only have been written by the wizard run.
  for (const char* file : {"Admin.ini", "WebSite.ini", "WebServer.ini"}) {
    std::filesystem::remove(install + "/" + file);
  }
  // QUARNIX_REGISTRY is set before the script runs, and the third argument 1 replaces any value
  // already in the environment.
  setenv("QUARNIX_REGISTRY", scratch.Join("registry.db").c_str(), 1);

  std::string output;
  int status = -1;
  // RunProgram's own result 0 only says the command ran; the script's exit status arrives in
  // status and is checked next, with the captured output shown on failure. The last argument is
  // the password the script types.
  ASSERT_EQ(platform::RunProgram("bash \"" QUARNIX_SOURCE_DIR "/scripts/drive_setup_wizard.sh\" \"" +
                                     install + "\" \"" + scratch.path() + "\" wizard-pass",
                                 &output, &status),
            0);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Quarnix is installed in " + install), std::string::npos) << output;

  std::string password;
  ASSERT_TRUE(RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey,
                                        shared::kLoginPassword, &password));
  // Decrypt works on password in place and returns "" when it succeeds, so the next line compares
  // the plain text.
  ASSERT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::AdminPasswordKey, &password), "");
  EXPECT_EQ(password, "wizard-pass");
  std::string text;
  ASSERT_TRUE(RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey,
                                       shared::kVirtualDirectory, &text));
  EXPECT_EQ(text, "1");
  ASSERT_TRUE(RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, shared::kAdmin,
                                        &text));
  EXPECT_EQ(text, "QuarnixAdmin");
  EXPECT_EQ(shared::IniStore::GetValue(install + "/WebServer.ini", "VirtualDirectories",
                                       "QuarnixExamples"),
            install + "/Examples");
  EXPECT_EQ(shared::IniStore::GetValue(install + "/Admin.ini", "DefaultMethods", "QelZIP"), "All");
  unsetenv("QUARNIX_REGISTRY");
}

}  // namespace
}  // namespace quarnix::tools
