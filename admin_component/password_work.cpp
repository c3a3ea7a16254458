/*
 * Checks and replaces the administrator password, which is kept encrypted as a registry binary.
 * ReadStoredPassword reads the value and decrypts it; LoginWork and ChangePasswordWork compare a
 * given password with it, and ChangePasswordExWork validates a new one, encrypts it and writes it.
 * The Client variants pass those checks through ForPageClient. For a page served with a client
 * address, ForPageClient runs the login throttle before the check, then clears the client's
 * failures or logs the wrong guess.
 */
#include "admin_component/password_work.h"

#include <functional>
#include <iostream>

#include "platform/request/object_context.h"
#include "platform/socket/client_network.h"
#include "platform/text/text.h"
#include "shared/admin_password_rule.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using shared::RegistryStore;
using shared::SecretCipher;
using shared::SecretProfile;

// ForPageClient treats a check as a wrong guess only when its outcome equals one of these texts,
// so other failures, such as an unreadable stored value, are never logged as guesses.
constexpr char kInvalidLoginPassword[] = "Invalid login password";
constexpr char kInvalidOldLoginPassword[] = "Invalid old login password";

// The stored password in plain text; false with the failure's text instead.
bool ReadStoredPassword(std::string* password_or_message) {
  if (!RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, shared::kLoginPassword,
                                 password_or_message)) {
    return false;
  }
  // Decrypt works in place on the bytes just read and returns "" on success; on failure its text
  // overwrites them, so the caller gets the failure's text in the same string.
  std::string failure = SecretCipher::Decrypt(SecretProfile::AdminPasswordKey, password_or_message);
  if (failure.empty()) return true;
  *password_or_message = std::move(failure);
  return false;
}

// Runs `check`, a comparison with the stored password that answers `wrong` for a wrong one,
// for the client of the page running now: through the throttle when a web server runs the
// page, a wrong password counted and logged with the client's address.
std::string ForPageClient(std::int64_t now, const LoginThrottleSettings& settings,
                          std::string_view wrong, const std::function<std::string()>& check) {
  // When no object context is obtained, or REMOTE_ADDR is empty, the address stays empty and the
  // check runs without the throttle.
  const platform::ObjectContext* context = nullptr;
  const std::string address =
      automation::Succeeded(platform::GetObjectContext(&context))
          ? context->GetRequest()->ServerVariables("REMOTE_ADDR")
          : std::string();
  if (address.empty()) return check();
  // The throttle is keyed by ClientNetwork(address), not by the raw address, while the log line
  // names the raw address.
  const std::string client = platform::ClientNetwork(address);
  LoginRecord record;
  // A refused attempt returns before the password is compared at all; record receives the client's
  // failure count used by the log line below.
  if (std::string refused = AdmitLoginAttempt(client, now, settings, &record); !refused.empty()) {
    return refused;
  }
  std::string outcome = check();
  // Success clears the client's failures, a wrong password is logged, and any other failure text
  // passes through unchanged.
  if (outcome.empty()) {
    ForgetLoginFailures(client);
  } else if (outcome == wrong) {
    std::string line = "QelQuarnixBox: wrong administrator password from " + address + " (" +
                       std::to_string(record.failures) + " in a row";
    if (const std::int64_t wait = SecondsToWait(record, now); wait > 0) {
      line += "; next try in " + std::to_string(wait) + " s";
    }
    // The line is escaped for the log as a whole, closing parenthesis included, and flushed at
    // once.
    std::cerr << platform::EscapeForLog(line + ")") + "\n" << std::flush;
  }
  return outcome;
}

}  // namespace

std::string LoginWork(std::string_view password) {
  std::string stored;
  if (!ReadStoredPassword(&stored)) return stored;
  // An exact byte comparison, with no case folding or trimming.
  return password == stored ? "" : kInvalidLoginPassword;
}

std::string ClientLoginWork(std::string_view password, std::int64_t now,
                            const LoginThrottleSettings& settings) {
  return ForPageClient(now, settings, kInvalidLoginPassword, [&] { return LoginWork(password); });
}

std::string ClientChangePasswordWork(std::string_view old_password, std::string_view new_password,
                                     std::int64_t now, const LoginThrottleSettings& settings) {
  return ForPageClient(now, settings, kInvalidOldLoginPassword,
                       [&] { return ChangePasswordWork(old_password, new_password); });
}

std::string ChangePasswordWork(std::string_view old_password, std::string_view new_password) {
  std::string stored;
  if (!ReadStoredPassword(&stored)) return stored;
  // The old password is checked before the new one is validated, so a wrong old password is
  // reported even when the new one would also be refused.
  if (old_password != stored) return kInvalidOldLoginPassword;
  return ChangePasswordExWork(new_password);
}

std::string ChangePasswordExWork(std::string_view new_password) {
  // Validation comes before encryption and writing, so a refused password leaves the stored value
  // untouched.
  if (std::string refusal = shared::CheckAdminPassword(new_password); !refusal.empty()) {
    return refusal;
  }
  // Encrypt replaces this plaintext copy in place with its ciphertext, and that ciphertext is what
  // gets written.
  std::string cipher(new_password);
  if (std::string failure = SecretCipher::Encrypt(SecretProfile::AdminPasswordKey, &cipher);
      !failure.empty()) {
    return failure;
  }
  return RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey, shared::kLoginPassword,
                                    cipher);
}

}  // namespace quarnix::admin
