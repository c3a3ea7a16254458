/*
 * Tests SecretCipher on short texts: fixed cipher bytes under each profile's default pass phrase,
 * round trips of every length from 0 to 255, the length limit, the lack of an integrity check,
 * determinism and the pass phrase settings. Cipher texts are compared as hex through HexText.
 */
#include "shared/secret_cipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/http/web_input.h"

namespace quarnix::shared {
namespace {

constexpr auto kAdmin = SecretProfile::AdminPasswordKey;
constexpr auto kCredential = SecretProfile::NetworkCredentialKey;

// The stored forms that installations (and the mail service) have always written.
TEST(SecretCipher, GivesTheStoredFormOfEachProfileWithItsDefaultPassPhrase) {
  struct Case {
    SecretProfile profile;
    const char* cipher_hex;
  };
  // These are the fixed cipher bytes of "Secret-42" under each profile's default phrase. They hold
  // only while both pass phrase variables are unset.
  for (const Case& c : {Case{kAdmin, "21871a68a4ad03d36e"}, Case{kCredential, "bc124bd220fa6bbfb5"}}) {
    std::string value = "Secret-42";
    ASSERT_EQ(SecretCipher::Encrypt(c.profile, &value), "");
    EXPECT_EQ(platform::HexText(value), c.cipher_hex);
    ASSERT_EQ(SecretCipher::Decrypt(c.profile, &value), "");
    EXPECT_EQ(value, "Secret-42");
  }
}

TEST(SecretCipher, RoundTripsEveryLengthUpTo255WithZeroBytesInTheCipherText) {
  int cipher_texts_with_zero = 0;
  for (std::size_t length = 0; length <= kSecretMaxLength; ++length) {
    std::string plain;
    // Builds a printable text starting from '!' that differs for each length; for length 1, the
    // single character is '!' + 1.
    for (std::size_t i = 0; i < length; ++i) plain += static_cast<char>('!' + (i * 7 + length) % 90);
    for (SecretProfile profile : {kAdmin, kCredential}) {
      std::string value = plain;
      ASSERT_EQ(SecretCipher::Encrypt(profile, &value), "") << length;
      ASSERT_EQ(value.size(), length);
      // Counted across all lengths and both profiles, to show that zero bytes in the cipher text
      // survive decryption.
      if (value.find('\0') != std::string::npos) ++cipher_texts_with_zero;
      ASSERT_EQ(SecretCipher::Decrypt(profile, &value), "") << length;
      EXPECT_EQ(value, plain) << length;
    }
  }
  EXPECT_GT(cipher_texts_with_zero, 0);  // the zero-byte case really occurred
}

TEST(SecretCipher, RefusesAValueLongerThan255BytesAndLeavesItUnchanged) {
  const std::string plain(kSecretMaxLength + 1, 'x');
  std::string value = plain;
  EXPECT_EQ(SecretCipher::Encrypt(kAdmin, &value), kSecretTooLongMessage);
  EXPECT_EQ(value, plain);
  EXPECT_EQ(SecretCipher::Decrypt(kCredential, &value), kSecretTooLongMessage);
  EXPECT_EQ(value, plain);
}

TEST(SecretCipher, DecryptsWithTheOtherProfileToADifferentTextOfTheSameLengthWithoutError) {
  std::string value = "administrator";
  ASSERT_EQ(SecretCipher::Encrypt(kAdmin, &value), "");
  // With no integrity check, the wrong profile decrypts without error to different bytes of the
  // same length.
  EXPECT_EQ(SecretCipher::Decrypt(kCredential, &value), "");
  EXPECT_EQ(value.size(), std::string("administrator").size());
  EXPECT_NE(value, "administrator");
}

TEST(SecretCipher, EncryptsTheSameValueToTheSameBytesEveryTime) {
  std::string first = "pass word";
  std::string second = "pass word";
  ASSERT_EQ(SecretCipher::Encrypt(kCredential, &first), "");
  ASSERT_EQ(SecretCipher::Encrypt(kCredential, &second), "");
  EXPECT_EQ(first, second);
  std::string empty;
  EXPECT_EQ(SecretCipher::Encrypt(kAdmin, &empty), "");
  EXPECT_TRUE(empty.empty());
}

TEST(SecretCipher, TakesThePassPhraseFromItsSettingWhenOneIsGiven) {
  std::string defaulted = "Secret-42";
  ASSERT_EQ(SecretCipher::Encrypt(kAdmin, &defaulted), "");

  // Sets only the admin variable; the credential profile still gives its default cipher text,
  // which is checked below.
  ASSERT_EQ(setenv(kAdminPassPhraseVariable, "another phrase", 1), 0);
  std::string configured = "Secret-42";
  EXPECT_EQ(SecretCipher::Encrypt(kAdmin, &configured), "");
  std::string other_profile = "Secret-42";
  EXPECT_EQ(SecretCipher::Encrypt(kCredential, &other_profile), "");
  // An empty setting falls back to the default phrase, so empty_setting equals defaulted.
  ASSERT_EQ(setenv(kAdminPassPhraseVariable, "", 1), 0);
  std::string empty_setting = "Secret-42";
  EXPECT_EQ(SecretCipher::Encrypt(kAdmin, &empty_setting), "");
  // Removed so that later tests in the process see the default phrases again.
  ASSERT_EQ(unsetenv(kAdminPassPhraseVariable), 0);

  EXPECT_NE(configured, defaulted);
  EXPECT_EQ(platform::HexText(other_profile), "bc124bd220fa6bbfb5");
  EXPECT_EQ(empty_setting, defaulted);
}

}  // namespace
}  // namespace quarnix::shared
