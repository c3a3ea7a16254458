// The argument check of the administration call frame: after the gate, before the work. Each
// method names its row; the tests of a row run in order and the first that fails ends the
// call with its message.
#pragma once

#include <string>

#include "admin_component/box_state.h"

namespace quarnix::admin {

enum class ArgumentCheck {
  kNone,
  kLogin,           // no test: starts the update-information fetch
  kRegistryValue,   // Branch, value kind, Entry
  kRegistryKey,     // Branch
  kPolicyFile,      // trims Section, Key, Value; Section; FileName located
  kPolicyFileKey,   // ... and Key
  kPolicyFileValue, // ... and Value
  kService,         // ServiceName
  kServiceAction,   // ServiceName, service action
  kSmtpEntry,       // mail-server selector
};

// "" when the arguments pass; the row's message otherwise. A policy-file row resolves
// state->file_name to the full path of the file in the installation folder.
std::string CheckArguments(ArgumentCheck check, BoxState* state);

}  // namespace quarnix::admin
