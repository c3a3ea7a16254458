// WriteDefaultPolicy: what registering an installed component writes into the settings store
// and Admin.ini: the component's registry key, its place in the Installed and Default lists,
// its method catalogue (known components only), the default policy "All", the version of its
// library, and the withdrawal of any pending update or new-component notice for it.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::setup {

// The method list the administration pages offer for a component, matched without regard to
// case among the twelve the suite knows; nullptr for any other name.
const char* MethodListOf(std::string_view component);

// The component's library: folder + "/DLLs/" + component + ".so".
std::string ComponentLibraryPath(std::string_view installation_folder, std::string_view component);

// The file version of the component's library, "1.0" when it has none (or is no library).
std::string ComponentVersion(std::string_view installation_folder, std::string_view component);

// Writes, in this order, stopping at the first failure (whose message is returned; what was
// written stays): the registry key SOFTWARE\Halvorn\Quarnix\<component>; the component added to
// Settings/Installed and then Settings/Default; AllMethods/<component> = its method list;
// DefaultMethods/<component> = "All"; Versions/<component> = the library's version; the
// Updates entry removed when the recorded version was lower, compared as text without case;
// the NewComponents entry removed when it is not empty. "" on success.
std::string WriteDefaultPolicy(std::string_view installation_folder, std::string_view component);

}  // namespace quarnix::setup
