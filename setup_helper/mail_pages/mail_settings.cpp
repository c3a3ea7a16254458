/*
 * Reads and writes the mail service's values under the vendor key through RegistryStore, keeping
 * numbers as decimal text and UserName and Password as encrypted bytes, and writes simple mode's
 * defaults. The text and number readers leave their output untouched when the value cannot be
 * read, so a value the caller presets acts as the default.
 */
#include "setup_helper/mail_pages/mail_settings.h"

#include <cstdlib>

#include "platform/socket/network_params.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {

using shared::RegistryStore;

bool ReadSettingText(std::string_view name, std::string* text) {
  std::string value;
  // The value is read into a local first, so a failed read cannot change `*text`.
  if (!RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, name, &value)) return false;
  *text = std::move(value);
  return true;
}

bool ReadSettingNumber(std::string_view name, std::uint32_t* number) {
  std::string text;
  if (!RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey, name, &text)) return false;
  std::uint32_t value = 0;
  // Parsing stops at the first non-digit, so "12x" reads as 12, and text with no leading digit
  // reads as 0 while the call still returns true.
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  *number = value;
  return true;
}

std::string ReadSecretSetting(std::string_view name) {
  std::string value;
  if (!RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, name, &value)) return "";
  // A value that cannot be decrypted stays as read.
  shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, &value);
  return value;
}

void WriteSettingText(std::string_view name, std::string_view text) {
  RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name, text);
}

void WriteSettingNumber(std::string_view name, std::uint32_t number) {
  RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, name, std::to_string(number));
}

std::string WriteSecretSetting(std::string_view name, std::string_view plain) {
  std::string value(plain);
  std::string reason = shared::SecretCipher::Encrypt(shared::SecretProfile::NetworkCredentialKey, &value);
  // Returning before the write keeps whatever was stored before.
  if (!reason.empty()) return reason;
  RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey, name, value);
  return "";
}

std::string MakeChangeMarker() {
  std::string marker;
  for (int i = 0; i < 10; ++i) {
    // Even positions draw from 'A'..'Z' and odd ones from 'a'..'z', so positions 0, 2, 4, 6 and 8
    // are upper case.
    const char first = i % 2 == 0 ? 'A' : 'a';
    marker += static_cast<char>(first + std::rand() % 26);
  }
  return marker;
}

void WriteMailDefaults() {
  // MailFlag and HostFlag each get their own call, so each receives a separate marker.
  WriteSettingText(shared::kMailFlag, MakeChangeMarker());
  WriteSettingText(shared::kHostFlag, MakeChangeMarker());
  // Blank credentials also go through the cipher; the returned reason is not checked here.
  WriteSecretSetting(shared::kUserName, "");
  WriteSecretSetting(shared::kPassword, "");
  WriteSettingNumber(shared::kMailRetries, 1);
  WriteSettingNumber(shared::kMailTimer, 5);
  WriteSettingNumber(shared::kMailThreads, 40);
  WriteSettingNumber(shared::kHostLogging, 1);
  // DNSLookup 1 selects direct delivery, and DNSTimeout 1 matches the value the servers page falls
  // back to.
  WriteSettingNumber(shared::kDnsLookup, 1);
  WriteSettingText(shared::kDnsServer, platform::SystemDnsServer());
  WriteSettingNumber(shared::kFinallyDd, 1);
  WriteSettingNumber(shared::kDnsTimeout, 1);
  WriteSettingText(shared::kMailServersInfo, "");
  WriteSettingText(shared::kHostLoggingFields, kAllHostLogFields);
  WriteSettingNumber(shared::kDeleteHostLog, 1);
  WriteSettingNumber(shared::kDeleteHostLogDays, 7);
}

}  // namespace quarnix::setup
