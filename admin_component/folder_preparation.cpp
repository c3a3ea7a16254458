#include "admin_component/folder_preparation.h"

#include <string>

#include "shared/mail_folder.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

// A stored account value, decrypted; one that cannot be read counts as empty, and one that
// cannot be decrypted stays as read.
std::string Credential(std::string_view value_name) {
  std::string text;
  if (!shared::RegistryStore::ReadBinary(shared::kVendorRoot, shared::kVendorKey, value_name, &text)) {
    return "";
  }
  shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, &text);
  return text;
}

}  // namespace

bool PrepareMailFolder(std::string_view folder) {
  if (shared::IsNetworkPath(folder)) {
    shared::ConnectShareServer(shared::NetworkServerName(folder), Credential(shared::kUserName),
                               Credential(shared::kPassword));
  }
  return shared::MailFolderReady(folder);
}

}  // namespace quarnix::admin
