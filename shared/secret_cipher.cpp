/*
 * Encrypts and decrypts stored secrets with one RC4 pass, keyed from the MD5 hash of a per-profile
 * pass phrase.
 */
#include "shared/secret_cipher.h"

#include <cstdlib>
#include <string_view>

#include "platform/crypto/crypto.h"

namespace quarnix::shared {

namespace {

std::string_view PassPhrase(SecretProfile profile) {
  const bool admin = profile == SecretProfile::AdminPasswordKey;
  // Read on every call, so a changed setting applies to the next call.
  const char* setting = std::getenv(admin ? kAdminPassPhraseVariable : kCredentialPassPhraseVariable);
  if (setting != nullptr && *setting != '\0') return setting;
  return admin ? "Kolbert Tarvis Mk 7.2" : "MistralDockHarbors";
}

// Encryption and decryption are one RC4 pass; a fresh key is derived for every call.
std::string Transform(SecretProfile profile, std::string* value) {
  // Checked before any key work, so an over-long value is left exactly as it was.
  if (value->size() > kSecretMaxLength) return kSecretTooLongMessage;
  const platform::Rc4Key key = platform::DeriveRc4Key(platform::HashMd5(PassPhrase(profile)));
  platform::Rc4Transform(key, value);
  return "";
}

}  // namespace

std::string SecretCipher::Encrypt(SecretProfile profile, std::string* value) {
  return Transform(profile, value);
}

std::string SecretCipher::Decrypt(SecretProfile profile, std::string* value) {
  return Transform(profile, value);
}

}  // namespace quarnix::shared
