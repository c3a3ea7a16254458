/*
 * Registry side of QuarnixBox's work step: each function reads the branch, entry, value kind and
 * value kept in BoxState and returns "" or a failure text. Branches are split into a root and a
 * subkey by RegistryStore::SplitPath. ParseValueKind turns the Type word into the kept kind.
 * SetRegValWork first prepares mail folders for two entries and never writes binary values.
 * SetRegValExWork encrypts before writing any kind, and GetRegValWork either trims or decrypts
 * what it reads.
 */
#include "admin_component/registry_work.h"

#include <algorithm>

#include "admin_component/folder_preparation.h"
#include "platform/text/text.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using shared::RegistryStore;

// Returned when the spool folder named in the mail path entry cannot be prepared; the
// undeliverable message below plays the same part for the recycle-bin entry.
constexpr const char* kSpoolPathMessage =
    "Setup is unable to create spool path, please enter valid spool path for QelSMTP.";
constexpr const char* kUndeliverablePathMessage =
    "Setup is unable to create undeliverable path, please enter valid undeliverable path for "
    "QelSMTP.";

// binary_written is true only from SetRegValExWork, so a BINARY write from SetRegVal returns
// success without touching the registry.
std::string WriteByKind(const BoxState& state, std::string_view text, bool binary_written) {
  // A path without "\\" is no root and no subkey: the write fails with the registry's text.
  std::string_view subkey;
  const shared::RegistryRoot root = RegistryStore::SplitPath(state.branch, &subkey);
  switch (state.value_kind) {
    case kKindString:
      return RegistryStore::WriteString(root, subkey, state.entry, text);
    case kKindDword:
      return RegistryStore::WriteDword(root, subkey, state.entry, text);
    case kKindBinary:
      // SetRegVal has always left binary values to SetRegValEx; pages rely on that.
      return binary_written ? RegistryStore::WriteBinary(root, subkey, state.entry, text) : "";
  }
  return "";
}

}  // namespace

// The branch is appended with no separator, so "" names the vendor key itself and "\\Sub" names
// its subkey Sub.
std::string VendorRelativePath(std::string_view branch) {
  std::string path(shared::kVendorKeyPath);
  path += branch;
  return path;
}

// For example, "dword" gives kKindDword, "" keeps current, and "Number" gives kKindInvalid, which
// a later empty word then keeps.
int ParseValueKind(std::string_view word, int current) {
  if (word.empty()) return current;
  if (platform::EqualsNoCase(word, "String")) return kKindString;
  if (platform::EqualsNoCase(word, "DWORD")) return kKindDword;
  if (platform::EqualsNoCase(word, "BINARY")) return kKindBinary;
  return kKindInvalid;
}

// On a failed read, the text the Read call left in *text is returned as the failure.
std::string GetRegValWork(const BoxState& state, bool decrypt, std::string* text) {
  std::string_view subkey;
  const shared::RegistryRoot root = RegistryStore::SplitPath(state.branch, &subkey);
  bool read = false;
  switch (state.value_kind) {
    case kKindString:
      read = RegistryStore::ReadString(root, subkey, state.entry, text);
      break;
    case kKindDword:
      read = RegistryStore::ReadDword(root, subkey, state.entry, text);
      break;
    case kKindBinary:
      read = RegistryStore::ReadBinary(root, subkey, state.entry, text);
      // Shown as a text, which ends at its first zero byte; the Ex read decrypts every byte.
      if (read && !decrypt) text->resize(std::min(text->size(), text->find('\0')));
      break;
  }
  if (!read) return *text;
  // A value that does not decrypt is shown as it was read.
  if (decrypt) shared::SecretCipher::Decrypt(shared::SecretProfile::NetworkCredentialKey, text);
  return "";
}

// The mail path value may hold several paths split at ';', and only the first is prepared:
// "spool;other" prepares "spool". Either folder failure returns before anything is written.
std::string SetRegValWork(const BoxState& state) {
  if (platform::EqualsNoCase(state.entry, shared::kMailPath)) {
    const std::string_view spool = std::string_view(state.registry_value).substr(
        0, state.registry_value.find(';'));
    if (!PrepareMailFolder(spool)) return kSpoolPathMessage;
  } else if (platform::EqualsNoCase(state.entry, shared::kMailRecycleBin)) {
    if (!PrepareMailFolder(state.registry_value)) return kUndeliverablePathMessage;
  }
  return WriteByKind(state, state.registry_value, false);
}

// The entry is compared ignoring case, but the value must match exactly.
bool IsUnchangedPasswordSentinel(std::string_view entry, std::string_view value) {
  return platform::EqualsNoCase(entry, shared::kPassword) && value == "BMTAOXOXNM";
}

// The copy keeps state.registry_value in plain text, because Encrypt rewrites its argument in
// place and reports success as "".
std::string SetRegValExWork(const BoxState& state) {
  std::string cipher = state.registry_value;
  // A value that cannot be encrypted is refused: it is never stored in the clear.
  if (std::string failure = shared::SecretCipher::Encrypt(
          shared::SecretProfile::NetworkCredentialKey, &cipher);
      !failure.empty()) {
    return failure;
  }
  return WriteByKind(state, cipher, true);
}

// CreateRegKeyWork and DeleteRegKeyWork below use the same split; the registry call's text, "" on
// success, is the result.
std::string CreateRegKeyWork(const BoxState& state) {
  std::string_view subkey;
  const shared::RegistryRoot root = RegistryStore::SplitPath(state.branch, &subkey);
  return RegistryStore::CreateKey(root, subkey);
}

std::string DeleteRegKeyWork(const BoxState& state) {
  std::string_view subkey;
  const shared::RegistryRoot root = RegistryStore::SplitPath(state.branch, &subkey);
  return RegistryStore::DeleteKey(root, subkey);
}

}  // namespace quarnix::admin
