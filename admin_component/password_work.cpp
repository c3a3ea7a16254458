#include "admin_component/password_work.h"

#include "shared/admin_password_rule.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using shared::RegistryStore;
using shared::SecretCipher;
using shared::SecretProfile;

// The stored password in plain text; false with the failure's text instead.
bool ReadStoredPassword(std::string* password_or_message) {
  if (!RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, shared::kLoginPassword,
                                 password_or_message)) {
    return false;
  }
  std::string failure = SecretCipher::Decrypt(SecretProfile::AdminPasswordKey, password_or_message);
  if (failure.empty()) return true;
  *password_or_message = std::move(failure);
  return false;
}

}  // namespace

std::string LoginWork(std::string_view password) {
  std::string stored;
  if (!ReadStoredPassword(&stored)) return stored;
  return password == stored ? "" : "Invalid login password";
}

std::string ChangePasswordWork(std::string_view old_password, std::string_view new_password) {
  std::string stored;
  if (!ReadStoredPassword(&stored)) return stored;
  if (old_password != stored) return "Invalid old login password";
  return ChangePasswordExWork(new_password);
}

std::string ChangePasswordExWork(std::string_view new_password) {
  if (std::string refusal = shared::CheckAdminPassword(new_password); !refusal.empty()) {
    return refusal;
  }
  std::string cipher(new_password);
  if (std::string failure = SecretCipher::Encrypt(SecretProfile::AdminPasswordKey, &cipher);
      !failure.empty()) {
    return failure;
  }
  return RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey, shared::kLoginPassword,
                                    cipher);
}

}  // namespace quarnix::admin
