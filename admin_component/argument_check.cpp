/*
 * Checks, and partly normalizes, the BoxState fields for one check row, returning "" when they
 * pass or the message of the first test that fails. The three policy-file rows share a helper that
 * trims section, key and value in place, tests them, and then replaces file_name with the located
 * path. The login row tests nothing and starts the update fetch instead.
 */
#include "admin_component/argument_check.h"

#include "admin_component/update_fetch.h"
#include "platform/socket/tcp_socket.h"
#include "sentrel/policy_file.h"
#include "shared/ini_store.h"

namespace quarnix::admin {
namespace {

// Trimming comes before the emptiness tests, so an all-blank section counts as empty; the trimmed
// text is written back even when a later test fails.
std::string CheckPolicyFile(ArgumentCheck check, BoxState* state) {
  state->section = shared::IniStore::TrimText(state->section);
  state->key = shared::IniStore::TrimText(state->key);
  state->value = shared::IniStore::TrimText(state->value);
  if (state->section.empty()) return "Invalid section name";
  if (check == ArgumentCheck::kPolicyFileKey && state->key.empty()) return "Invalid key name";
  if (check == ArgumentCheck::kPolicyFileValue && state->value.empty()) return "Invalid value name";
  std::string path_or_message;
  // On failure the locator's out-text becomes the message and file_name is left as it was.
  if (!sentrel::LocatePolicyFile(state->file_name, &path_or_message)) return path_or_message;
  state->file_name = std::move(path_or_message);
  return "";
}

}  // namespace

std::string CheckArguments(ArgumentCheck check, BoxState* state) {
  switch (check) {
    case ArgumentCheck::kNone:
      return "";
    case ArgumentCheck::kLogin:
      // The network time-out bounds the whole fetch, as it bounds every connection.
      StartUpdateFetch(platform::SocketTimeout());
      return "";
    case ArgumentCheck::kRegistryValue:
      if (state->branch.empty()) return "Please specify registry branch";
      if (state->value_kind == kKindInvalid) return "Valid registry types are String, DWORD and BINARY";
      if (state->entry.empty()) return "Please specify registry entry(registry value to be accessed)";
      return "";
    case ArgumentCheck::kRegistryKey:
      return state->branch.empty() ? "Please specify registry branch" : "";
    case ArgumentCheck::kPolicyFile:
    case ArgumentCheck::kPolicyFileKey:
    case ArgumentCheck::kPolicyFileValue:
      return CheckPolicyFile(check, state);
    case ArgumentCheck::kService:
    case ArgumentCheck::kServiceAction:
      if (state->service_name.empty()) return "Invalid service name";
      if (check == ArgumentCheck::kServiceAction && state->service_action == kActionInvalid) {
        return "Invalid action to be performed on service";
      }
      return "";
    case ArgumentCheck::kSmtpEntry:
      return state->value_kind == kKindInvalid ? "Valid SMTP entries are First, Second and Others" : "";
  }
  // Reached only for a value outside the listed enumerators, which then passes.
  return "";
}

}  // namespace quarnix::admin
