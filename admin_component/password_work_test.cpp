// Login, ChangePassword and ChangePasswordEx through the automation layer, against the stored,
// encrypted LoginPassword.
#include "admin_component/password_work.h"

#include <gtest/gtest.h>

#include "admin_component/testing/admin_fixture.h"
#include "shared/admin_password_rule.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using automation::Variant;

// Texts the registry layer returns for a value of another type and for a missing value; the second
// keeps its CRLF.
constexpr char kTypeMismatch[] = "The type you specified mismatch with registry value type";
constexpr char kNotFound[] = "The system cannot find the file specified.\r\n";

class PasswordTest : public testing::AdminFixture {
 protected:
  // Reads the raw stored bytes and decrypts them, failing the test if decryption reports any text.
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
  // The raw bytes must differ from the plaintext, which shows it is stored encrypted, and must
  // still decrypt back to it exactly.
  EXPECT_NE(ReadBinaryValue(shared::kLoginPassword), "S3cret pass");
  EXPECT_EQ(StoredPlain(), "S3cret pass");

  struct Case {
    const char* name;
    Variant password;
    const char* outcome;
  };
  // Comparison is exact: letter case, a trailing blank and a prefix all fail, and a null password
  // fails like any other wrong one.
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
  // A wrong old password, even one differing only in case, leaves the stored password unchanged.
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
  // With nothing stored, both Login and ChangePassword report the not-found text, not the
  // wrong-password text.
  EXPECT_EQ(Login("anything"), kNotFound);
  Call("ChangePassword", {"", "new"});
  EXPECT_EQ(ErrorReason(), kNotFound);

  // An empty binary value (what an empty password would be stored as) does not read back.
  ASSERT_EQ(shared::RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey,
                                               shared::kLoginPassword, ""), "");
  // An empty binary reads back as a type mismatch, so no empty password can match; a string value
  // under the same name is refused the same way, even with the right text.
  EXPECT_EQ(Login(""), kTypeMismatch);
  SetString(shared::kLoginPassword, "plain text");
  EXPECT_EQ(Login("plain text"), kTypeMismatch);
}

// A new password the setup page would refuse is refused by both changes, and the old one still
// logs in: an empty one would have locked the administrator out.
TEST_F(PasswordTest, RefusesANewPasswordTheSetupPageWouldRefuseAndKeepsTheOldOne) {
  struct Case {
    const char* name;
    std::string password;
    const char* refusal;  // nullptr: accepted
  };
  // Length is counted in bytes, not characters: 4 is the minimum and 255 the maximum, so two
  // characters of two bytes each pass.
  const Case cases[] = {
      {"empty", "", shared::kAdminPasswordTooShort},
      {"three bytes", "abc", shared::kAdminPasswordTooShort},
      {"four bytes", "abcd", nullptr},
      {"two characters of two bytes", "\xC3\xA4\xC3\xB6", nullptr},
      {"255 bytes", std::string(255, 'p'), nullptr},
      {"256 bytes", std::string(256, 'p'), shared::kAdminPasswordTooLong},
      {"300 bytes", std::string(300, 'p'), shared::kAdminPasswordTooLong},
  };
  for (const bool with_old : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_old ? ", ChangePassword" : ", ChangePasswordEx"));
      // Every case starts from the known password "kept", so a refused change can be shown to
      // leave it in place.
      Call("ChangePasswordEx", {"kept"});
      ASSERT_EQ(IsError(), 0);
      if (with_old) {
        Call("ChangePassword", {"kept", c.password});
      } else {
        Call("ChangePasswordEx", {c.password});
      }
      if (c.refusal == nullptr) {
        EXPECT_EQ(IsError(), 0);
        EXPECT_EQ(Login(c.password), "");
      } else {
        EXPECT_EQ(IsError(), 1);
        EXPECT_EQ(ErrorReason(), c.refusal);
        EXPECT_EQ(Login("kept"), "");
      }
    }
  }
}

}  // namespace
}  // namespace quarnix::admin
