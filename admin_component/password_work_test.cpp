// Login, ChangePassword and ChangePasswordEx through the automation layer, against the stored,
// encrypted LoginPassword.
#include "admin_component/password_work.h"

#include <gtest/gtest.h>

#include "admin_component/testing/admin_fixture.h"
#include "shared/secret_cipher.h"

namespace quarnix::admin {
namespace {

using automation::Variant;

constexpr char kTypeMismatch[] = "The type you specified mismatch with registry value type";
constexpr char kNotFound[] = "The system cannot find the file specified.\r\n";

class PasswordTest : public testing::AdminFixture {
 protected:
  std::string StoredPlain() {
    std::string bytes = ReadBinaryValue(shared::kLoginPassword);
    EXPECT_EQ(shared::SecretCipher::Decrypt(shared::SecretProfile::AdminPasswordKey, &bytes), "");
    return bytes;
  }
  // Login's outcome: "" or the reason.
  std::string Login(Variant password) {
    Call("Login", {std::move(password)});
    return IsError() == 0 ? "" : ErrorReason();
  }
};

TEST_F(PasswordTest, StoresThePasswordEncryptedAndLogsInWithItExactly) {
  Call("ChangePasswordEx", {"S3cret pass"});
  ASSERT_EQ(IsError(), 0);
  EXPECT_NE(ReadBinaryValue(shared::kLoginPassword), "S3cret pass");
  EXPECT_EQ(StoredPlain(), "S3cret pass");

  struct Case {
    const char* name;
    Variant password;
    const char* outcome;
  };
  const Case cases[] = {
      {"same text", "S3cret pass", ""},
      {"other letter case", "s3cret pass", "Invalid login password"},
      {"trailing blank", "S3cret pass ", "Invalid login password"},
      {"prefix", "S3cret", "Invalid login password"},
      {"empty", "", "Invalid login password"},
      {"null", Variant(), "Invalid login password"},
  };
  for (const Case& c : cases) EXPECT_EQ(Login(c.password), c.outcome) << c.name;
}

TEST_F(PasswordTest, ChangesThePasswordOnlyWithTheOldOne) {
  Call("ChangePasswordEx", {"first"});
  Call("ChangePassword", {"FIRST", "second"});
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(ErrorReason(), "Invalid old login password");
  EXPECT_EQ(StoredPlain(), "first");

  Call("ChangePassword", {"first", "second"});
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(Login("first"), "Invalid login password");
  EXPECT_EQ(Login("second"), "");
  // A non-ASCII password round-trips through the wide strings of the automation boundary.
  Call("ChangePasswordEx", {"pässwörd"});
  EXPECT_EQ(Login("pässwörd"), "");
}

TEST_F(PasswordTest, AMissingOrEmptyStoredPasswordRefusesEveryLogin) {
  EXPECT_EQ(Login("anything"), kNotFound);
  Call("ChangePassword", {"", "new"});
  EXPECT_EQ(ErrorReason(), kNotFound);

  // An empty password is stored as an empty binary value, which does not read back.
  Call("ChangePasswordEx", {""});
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(Login(""), kTypeMismatch);
  SetString(shared::kLoginPassword, "plain text");
  EXPECT_EQ(Login("plain text"), kTypeMismatch);
}

TEST_F(PasswordTest, RefusesAPasswordTooLongToStoreAndKeepsTheOldOne) {
  Call("ChangePasswordEx", {"kept"});
  Call("ChangePasswordEx", {std::string(256, 'p')});
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(ErrorReason(), shared::kSecretTooLongMessage);
  Call("ChangePassword", {"kept", std::string(300, 'p')});
  EXPECT_EQ(ErrorReason(), shared::kSecretTooLongMessage);
  EXPECT_EQ(Login("kept"), "");
  Call("ChangePasswordEx", {std::string(255, 'p')});
  EXPECT_EQ(Login(std::string(255, 'p')), "");
}

}  // namespace
}  // namespace quarnix::admin
