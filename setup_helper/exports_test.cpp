// Quarnix.so called as the installer calls it: loaded with dlopen, its exports found by their
// C names.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"
#include "platform/version_info/file_version.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

// Loads the setup library through dlopen for each test and looks up exports by name, with a fresh
// temporary folder and test registry; handle_ is never closed.
class QuarnixLibrary : public ::testing::Test {
 protected:
  // The library stays loaded, as the installer keeps it until it ends.
  QuarnixLibrary() { handle_ = dlopen(QUARNIX_SETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
  template <typename Function>
  Function* Export(const char* name) {
    // If loading failed, every lookup yields nullptr and the expectation below names the missing
    // export.
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << name;
    // The caller supplies the C signature; a wrong one is not detected here.
    return reinterpret_cast<Function*>(symbol);
  }

  testing::TempFolder folder_;
  testing::TestRegistry registry_{folder_};
  void* handle_ = nullptr;
};

TEST_F(QuarnixLibrary, CarriesVersion12AndExportsOnlyItsEntryPoints) {
  // dlerror gives the reason for a failed load.
  ASSERT_NE(handle_, nullptr) << dlerror();
  std::string version;
  // The library's own version note must read 1.2.
  ASSERT_TRUE(platform::ReadFileVersion(QUARNIX_SETUP_LIBRARY, &version));
  EXPECT_EQ(version, "1.2");
  // This C++ name must not resolve: only the C entry points are reachable through dlsym.
  EXPECT_EQ(dlsym(handle_, "_ZN7quarnix5setup18WriteDefaultPolicyESt17basic_string_viewIcSt11char_traitsIcEES4_"),
            nullptr);
}

TEST_F(QuarnixLibrary, NamesOfTheAccountAndTheComputer) {
  auto* get_account = Export<const char*(char*)>("GetCurrentAccount");
  auto* get_system = Export<const char*()>("GetSystemName");
  ASSERT_TRUE(get_account && get_system);
  // Pre-filled so the test shows the export wrote the account name over it.
  char buffer[256] = "untouched";
  EXPECT_STREQ(get_account(buffer), "");
  // Compared with the name of the effective user, the account the test runs as.
  EXPECT_STREQ(buffer, getpwuid(geteuid())->pw_name);
  char host[256] = {};
  // A zeroed buffer and a size one short keep a terminating NUL even for a long host name.
  gethostname(host, sizeof host - 1);
  EXPECT_STREQ(get_system(), host);
}

TEST_F(QuarnixLibrary, LaunchQuarnixReportsAMissingFileAndAMissingOpener) {
  auto* launch = Export<const char*(const char*)>("LaunchQuarnix");
  ASSERT_TRUE(launch);
  // Code 2 is the file-not-found code, as the setup helper's failure texts list it.
  EXPECT_EQ(std::string(launch(folder_.Join("missing.htm").c_str())),
            shared::SystemHelpers::ErrorText(2));
  const std::string path = getenv("PATH");
  setenv("PATH", folder_.path().c_str(), 1);  // no xdg-open there
  const std::string result = launch("https://example.invalid/");
  // PATH is restored before checking, so later tests find the opener again.
  setenv("PATH", path.c_str(), 1);
  // 31 is the code for a target with no associated application.
  EXPECT_EQ(result, shared::SystemHelpers::ErrorText(31));
}

TEST_F(QuarnixLibrary, AddToRegistryStoresThePasswordEncrypted) {
  auto* add = Export<const char*(const char*)>("AddToRegistry");
  ASSERT_TRUE(add);
  // The password is encrypted and written as LoginPassword.
  EXPECT_STREQ(add("s3cret pass"), "");
  std::string stored;
  ASSERT_TRUE(shared::RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey,
                                                shared::kLoginPassword, &stored));
  // The stored bytes differ from the plain text, and decrypting them with the same profile
  // restores it.
  EXPECT_NE(stored, "s3cret pass");
  ASSERT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::AdminPasswordKey, &stored), "");
  EXPECT_EQ(stored, "s3cret pass");
  // Too long for a stored secret: refused with the cipher's reason, the old value kept.
  EXPECT_STREQ(add(std::string(300, 'x').c_str()), shared::kSecretTooLongMessage);
}

TEST_F(QuarnixLibrary, AddToIniTwiceLeavesOneEntryAndItsResultStaysUntilTheNextCall) {
  auto* add = Export<const char*(const char*, const char*, const char*)>("AddToINI");
  ASSERT_TRUE(add);
  // Creates Examples/ASP so one index page can be written; the absent CF folder is ignored.
  folder_.WriteFile("Examples/ASP/x", "");
  EXPECT_STREQ(add(folder_.path().c_str(), "QelZIP", "ignored"), "");
  // The third argument is ignored, even when null, and the second call adds no duplicate list
  // entries.
  EXPECT_STREQ(add(folder_.path().c_str(), "QelZIP", nullptr), "");
  EXPECT_NE(folder_.ReadFile("Admin.ini").find("[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\n"),
            std::string::npos);
  // The returned pointer is read before any later call.
  const char* failure = add(folder_.Join("missing").c_str(), "QelZIP", "");
  EXPECT_STREQ(failure, "The system cannot find the path specified.\r\n");
}

TEST_F(QuarnixLibrary, PagesWithoutADisplayAnswerAsCancelled) {
  auto* password = Export<int(char*)>("GetAdminPassword");
  auto* advanced = Export<int(int, int*, char*, char*)>("GetAdvancedSettings");
  auto* mail = Export<int(int, int)>("GetQelSMTPSettings");
  ASSERT_TRUE(password && advanced && mail);
  const char* display = getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  // Without DISPLAY no page can be shown, so each export answers as if cancelled.
  unsetenv("DISPLAY");
  char buffer[64] = "untouched";
  EXPECT_EQ(password(buffer), 0);
  // The password buffer is cleared to an empty string.
  EXPECT_STREQ(buffer, "");
  int wanted = 7;
  char admin[64] = "untouched";
  char examples[64] = "untouched";
  // The call reports Back from the first page; wanted is reset to 0 while the folder buffers are
  // left untouched.
  EXPECT_EQ(advanced(1, &wanted, admin, examples), 1);
  EXPECT_EQ(wanted, 0);
  EXPECT_STREQ(admin, "untouched");
  // Nothing shown, nothing written: as if the first mail-service page were left with Back.
  EXPECT_EQ(mail(1, 1), 1);
  EXPECT_EQ(mail(0, 0), 1);
  std::string mail_path;
  // No mail path was stored.
  EXPECT_FALSE(shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey,
                                                 shared::kMailPath, &mail_path));
  // DISPLAY is put back only when the test started with one.
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace quarnix::setup
