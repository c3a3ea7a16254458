// The registry methods' work: the two path forms, the value kinds and the six methods.
// Texts in, texts out: each returns "" on success or the failure's text.
#pragma once

#include <string>
#include <string_view>

#include "admin_component/box_state.h"
#include "shared/registry_store.h"

namespace quarnix::admin {

// "HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix" followed directly by `branch`: "\Sub" names a
// subkey of the vendor key, "" the vendor key itself, and "Sub" a key beside it (QuarnixSub).
std::string VendorRelativePath(std::string_view branch);

// "String", "DWORD", "BINARY" in any case; "" keeps `current`; any other word is invalid.
int ParseValueKind(std::string_view word, int current);

// GetRegVal (and GetRegValEx with `decrypt`): the value `state.entry` read by its kind.
std::string GetRegValWork(const BoxState& state, bool decrypt, std::string* text);
// SetRegVal: the mail folders prepared first, then the value written by its kind.
std::string SetRegValWork(const BoxState& state);
// SetRegValEx: the value encrypted with the network-credential key, then written by its kind.
std::string SetRegValExWork(const BoxState& state);
// SetRegValEx's sentinel: a password field left alone is sent back as this text and must not
// overwrite the stored password.
bool IsUnchangedPasswordSentinel(std::string_view entry, std::string_view value);

std::string CreateRegKeyWork(const BoxState& state);
std::string DeleteRegKeyWork(const BoxState& state);

}  // namespace quarnix::admin
