// The six registry methods through the automation layer: the two path forms, the value kinds,
// the encrypted pair and the mail folders prepared before their paths are stored.
#include "admin_component/registry_work.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "admin_component/testing/admin_fixture.h"
#include "platform/registry/registry.h"
#include "shared/secret_cipher.h"

namespace quarnix::admin {
namespace {

using automation::Variant;
using shared::RegistryStore;

constexpr char kTypeMismatch[] = "The type you specified mismatch with registry value type";

class RegistryMethodsTest : public testing::AdminFixture {
 protected:
  // The read's Value, or "!" + the reason when it failed.
  std::string Get(const char* method, Variant branch, Variant entry, Variant type) {
    const Variant result = Call(method, {std::move(branch), std::move(entry), std::move(type)});
    if (IsError() != 0) {
      EXPECT_EQ(result.dispatch(), nullptr);
      return "!" + ErrorReason();
    }
    return ValueOf(result);
  }
  std::string Set(const char* method, Variant branch, Variant entry, Variant type, Variant value) {
    Call(method, {std::move(branch), std::move(entry), std::move(type), std::move(value)});
    return IsError() == 0 ? "" : ErrorReason();
  }
};

TEST_F(RegistryMethodsTest, NamesKeysRelativeToTheVendorKey) {
  ASSERT_EQ(RegistryStore::WriteString(shared::kVendorRoot, "SOFTWARE\\Halvorn\\Quarnix\\Sub", "V", "below"), "");
  ASSERT_EQ(RegistryStore::WriteString(shared::kVendorRoot, "SOFTWARE\\Halvorn\\QuarnixSub", "V", "beside"), "");
  struct Case {
    const char* branch;
    const char* entry;
    std::string value;
  };
  const Case cases[] = {
      {"", "InstallationPath", install_},
      {"\\Sub", "V", "below"},
      {"\\sub", "v", "below"},
      {"Sub", "V", "beside"},
      {"\\Missing", "V", "!The system cannot find the file specified.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get("GetRegVal", c.branch, c.entry, "String"), c.value) << c.branch;
  const std::string long_branch = "\\" + std::string(5000, 'k');
  // A key name longer than the registry allows is refused as a bad parameter.
  EXPECT_EQ(Get("GetRegVal", long_branch, "V", "String"), "!The parameter is incorrect.\r\n");
}

TEST_F(RegistryMethodsTest, ReadsAndWritesEachKindAndRefusesAMismatch) {
  EXPECT_EQ(Set("SetRegVal", "\\Kinds", "Text", "string", "hello"), "");
  EXPECT_EQ(Set("SetRegVal", "\\Kinds", "Number", "DWORD", "4294967295"), "");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Text", "STRING"), "hello");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Number", "dword"), "4294967295");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Text", "DWORD"), std::string("!") + kTypeMismatch);
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Number", "Binary"), std::string("!") + kTypeMismatch);

  // SetRegVal writes nothing for BINARY and succeeds.
  EXPECT_EQ(Set("SetRegVal", "\\Kinds", "Bytes", "binary", "abc"), "");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Bytes", "BINARY"), "!The system cannot find the file specified.\r\n");
  ASSERT_EQ(RegistryStore::WriteBinary(shared::kVendorRoot, "SOFTWARE\\Halvorn\\Quarnix\\Kinds", "Bytes", "xyz"), "");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Bytes", "bInArY"), "xyz");
  // A binary value is shown as a text: it ends at the first zero byte.
  ASSERT_EQ(RegistryStore::WriteBinary(shared::kVendorRoot, "SOFTWARE\\Halvorn\\Quarnix\\Kinds", "Bytes",
                                       std::string("AB\0C\xFF", 5)), "");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Bytes", "BINARY"), "AB");
  ASSERT_EQ(RegistryStore::WriteBinary(shared::kVendorRoot, "SOFTWARE\\Halvorn\\Quarnix\\Kinds", "Bytes",
                                       std::string("\0AB", 3)), "");
  EXPECT_EQ(Get("GetRegVal", "\\Kinds", "Bytes", "BINARY"), "");
}

TEST_F(RegistryMethodsTest, EncryptsAndDecryptsTheNetworkAccountWithoutReportingDecryption) {
  EXPECT_EQ(Set("SetRegValEx", "", "UserName", "BINARY", "mailer"), "");
  std::string stored = ReadBinaryValue(shared::kUserName);
  EXPECT_NE(stored, "mailer");
  ASSERT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, &stored), "");
  EXPECT_EQ(stored, "mailer");
  EXPECT_EQ(Get("GetRegValEx", "", "UserName", "BINARY"), "mailer");

  // The sentinel in other letter case is a real password.
  EXPECT_EQ(Set("SetRegValEx", "", "Password", "BINARY", "bmtaoxoxnm"), "");
  EXPECT_EQ(Get("GetRegValEx", "", "Password", "BINARY"), "bmtaoxoxnm");
  EXPECT_EQ(Set("SetRegValEx", "", "Password", "BINARY", "BMTAOXOXNM"), "");
  EXPECT_EQ(Get("GetRegValEx", "", "Password", "BINARY"), "bmtaoxoxnm");

  // A value too long to encrypt is refused rather than stored in the clear.
  EXPECT_EQ(Set("SetRegValEx", "", "Password", "BINARY", std::string(256, 'x')), shared::kSecretTooLongMessage);
  EXPECT_EQ(Get("GetRegValEx", "", "Password", "BINARY"), "bmtaoxoxnm");
}

TEST_F(RegistryMethodsTest, CreatesAndDeletesKeysByTheirFullPath) {
  const char* key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Extra";
  struct Case {
    const char* method;
    const char* branch;
    bool passes;
  };
  const Case cases[] = {
      {"CreateRegKey", key, true},
      {"CreateRegKey", key, true},  // exists already
      {"CreateRegKey", "hkey_local_machine\\SOFTWARE\\Halvorn\\Extra\\Child", true},
      {"DeleteRegKey", key, false},  // it has a subkey
      {"DeleteRegKey", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Extra\\Child", true},
      {"DeleteRegKey", key, true},
      {"DeleteRegKey", key, true},  // missing already
      {"CreateRegKey", "HKEY_LOCAL_MACHINE", false},  // a root name without "\"
      {"CreateRegKey", "HKLM\\SOFTWARE\\X", false},   // an unknown root
  };
  for (const Case& c : cases) {
    Call(c.method, {c.branch});
    EXPECT_EQ(IsError(), c.passes ? 0 : 1) << c.method << " " << c.branch;
    if (!c.passes) {
      EXPECT_FALSE(ErrorReason().empty());
    }
  }
  EXPECT_NE(platform::RegistryKeyExists(shared::kVendorRoot, "SOFTWARE\\Halvorn\\Extra"), 0);
}

TEST_F(RegistryMethodsTest, PreparesTheMailFoldersBeforeStoringTheirPaths) {
  const std::string spool = root_ + "/mail/spool/in";
  EXPECT_EQ(Set("SetRegVal", "", "mailpath", "String", spool + ";" + root_ + "/never"), "");
  EXPECT_TRUE(std::filesystem::is_directory(spool));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/never"));
  EXPECT_EQ(Get("GetRegVal", "", "MailPath", "String"), spool + ";" + root_ + "/never");

  const std::string bin = root_ + "/mail/bad;mail";
  EXPECT_EQ(Set("SetRegVal", "", "MailRecycleBin", "String", bin + "/"), "");
  EXPECT_TRUE(std::filesystem::is_directory(bin));

  const std::string blocked = temp_.WriteFile("file", "a plain file") + "/spool";
  const std::string spool_message =
      "Setup is unable to create spool path, please enter valid spool path for QelSMTP.";
  const std::string bin_message =
      "Setup is unable to create undeliverable path, please enter valid undeliverable path for "
      "QelSMTP.";
  struct Case {
    const char* entry;
    std::string value;
    std::string outcome;
  };
  const Case cases[] = {
      {"MailPath", blocked, spool_message},
      {"MailPath", "", spool_message},
      {"MailRecycleBin", blocked, bin_message},
      {"MailPath", "//server/share/spool", spool_message},  // shares cannot be reached here
      {"MailRecycleBin", "\\\\server\\share", bin_message},
      {"MailPath", "\\\\server", ""},  // a server name alone names nothing to make
      // Relative paths name folders below the server's working folder: refused, nothing made,
      // even where the working folder holds such a folder.
      {"MailPath", "relative/spool", spool_message},
      {"MailRecycleBin", "relative-bin", bin_message},
      {"MailPath", ".", spool_message},
      {"MailRecycleBin", "../relative-bin", bin_message},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Set("SetRegVal", "", c.entry, "String", c.value), c.outcome) << c.entry << " " << c.value;
  }
  EXPECT_FALSE(std::filesystem::exists("relative"));
  EXPECT_FALSE(std::filesystem::exists("relative-bin"));
  EXPECT_FALSE(std::filesystem::exists("../relative-bin"));
  EXPECT_EQ(Get("GetRegVal", "", "MailPath", "String"), "\\\\server");
  EXPECT_EQ(Get("GetRegVal", "", "MailRecycleBin", "String"), bin + "/");
}

}  // namespace
}  // namespace quarnix::admin
