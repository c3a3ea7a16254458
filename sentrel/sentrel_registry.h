// The registry values the gates read, below the vendor key of HKEY_LOCAL_MACHINE.
#pragma once

#include <string_view>

namespace quarnix::sentrel {

inline constexpr std::string_view kVendorKey = "SOFTWARE\\Halvorn\\Quarnix";
// The same key as a full path for RegistryStore::ReadByPath.
inline constexpr std::string_view kVendorKeyPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix";
inline constexpr std::string_view kInstallationPathValue = "InstallationPath";
inline constexpr std::string_view kEnableSentrelValue = "EnableSentrel";

}  // namespace quarnix::sentrel
