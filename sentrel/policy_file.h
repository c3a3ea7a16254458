// Where the Sentrel's policy files are: directly in the installation folder named by the
// registry value InstallationPath, never anywhere else.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::sentrel {

inline constexpr std::string_view kAdminIni = "Admin.ini";
inline constexpr std::string_view kWebSiteIni = "WebSite.ini";

// True and the full path of `file_name` in the installation folder when a file search finds
// it there; false and a message otherwise: the registry read's message when InstallationPath
// cannot be read, the system error text of the search when the file is not there.
bool LocatePolicyFile(std::string_view file_name, std::string* path_or_message);

}  // namespace quarnix::sentrel
