// SecretCipher: the owner of the stored form of the secrets kept in the settings store
// (`LoginPassword` with AdminPasswordKey; `UserName` and `Password` with NetworkCredentialKey).
// RC4 under a key derived from the profile's pass phrase exactly as CryptoAPI's default
// provider does, so values written by earlier installations and by the mail service read back.
// The cipher text has the plain text's length, carries zero bytes as data and no integrity
// check; the same value always gives the same bytes. Nothing is cached between calls.
#pragma once

#include <cstddef>
#include <string>

namespace quarnix::shared {

enum class SecretProfile { AdminPasswordKey, NetworkCredentialKey };

// A plain value is at most this long; the stored form has the same length.
inline constexpr std::size_t kSecretMaxLength = 255;
inline constexpr const char* kSecretTooLongMessage =
    "The value is longer than 255 bytes; a stored secret holds at most 255 bytes.";

// The pass phrases are keys, so they are settings: these environment variables name them, and
// without one (or with an empty one) the phrase every installation has always used applies.
inline constexpr const char* kAdminPassPhraseVariable = "QUARNIX_ADMIN_PASSPHRASE";
inline constexpr const char* kCredentialPassPhraseVariable = "QUARNIX_CREDENTIAL_PASSPHRASE";

class SecretCipher {
 public:
  // Replace `*value` by its cipher bytes (Encrypt) or its plain text (Decrypt) and return "";
  // on failure leave `*value` unchanged and return the reason.
  static std::string Encrypt(SecretProfile profile, std::string* value);
  static std::string Decrypt(SecretProfile profile, std::string* value);
};

}  // namespace quarnix::shared
