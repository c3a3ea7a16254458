// A scratch registry and folder for the mail-service page tests, with InstallationPath set to
// the scratch folder unless a test says otherwise; helpers to read what the pages stored.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testing/temp_folder.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {

class MailSettingsTest : public ::testing::Test {
 protected:
  MailSettingsTest() {
    setenv("QUARNIX_REGISTRY", folder_.Join("registry.db").c_str(), 1);
    SetText(shared::kInstallationPath, folder_.path());
  }
  ~MailSettingsTest() override { unsetenv("QUARNIX_REGISTRY"); }

  static void SetText(std::string_view name, std::string_view text) {
    shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name, text);
  }
  static void SetNumber(std::string_view name, std::string_view decimal) {
    shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, name, decimal);
  }
  static void SetSecret(std::string_view name, std::string plain) {
    shared::SecretCipher::Encrypt(shared::SecretProfile::NetworkCredentialKey, &plain);
    shared::RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey, name, plain);
  }
  static void Remove(std::string_view name) {
    platform::RegistryDeleteValue(shared::kVendorRoot, shared::kVendorKey, name);
  }

  // A stored value's text: REG_SZ as it is, REG_DWORD in decimal, "<missing>" when absent.
  static std::string Stored(std::string_view name) {
    std::string text;
    if (shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, name, &text)) return text;
    if (shared::RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey, name, &text)) return text;
    return "<missing>";
  }
  // A stored secret's bytes (an empty binary value included), and their plain text.
  static std::string StoredBytes(std::string_view name) {
    platform::RegistryValue value;
    if (platform::RegistryQueryValue(shared::kVendorRoot, shared::kVendorKey, name, &value) != 0 ||
        value.type != 3) {
      return "<missing>";
    }
    return value.data;
  }
  static std::string StoredSecret(std::string_view name) {
    std::string value = StoredBytes(name);
    shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, &value);
    return value;
  }

  // `text` with a leading "{}" standing for the scratch folder.
  std::string Expand(const char* text) const {
    std::string expanded = text;
    if (expanded.rfind("{}", 0) == 0) expanded.replace(0, 2, folder_.path());
    return expanded;
  }

  // The vendor key's value names in the order they were first written.
  static std::vector<std::string> WrittenNames() {
    std::vector<platform::RegistryValue> values;
    platform::RegistryEnumValues(shared::kVendorRoot, shared::kVendorKey, &values);
    std::vector<std::string> names;
    for (const platform::RegistryValue& value : values) names.push_back(value.name);
    return names;
  }

  testing::TempFolder folder_;
};

}  // namespace quarnix::setup
