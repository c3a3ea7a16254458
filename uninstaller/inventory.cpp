/*
 * Reads what is installed. The installation folder and the package markers are values of the
 * vendor key; the components are its subkeys; the libraries are files in the installation's DLLs
 * folder. Every read failure yields an empty or not-found result, except in
 * FindInstalledComponents, which also keeps the system's error text.
 */
#include "uninstaller/inventory.h"

#include "platform/errors/error_codes.h"
#include "platform/file_system/file_system.h"
#include "platform/registry/registry.h"
#include "shared/registry_store.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::uninstaller {

Installation ReadInstallation() {
  Installation installation;
  std::string value;
  if (!shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey,
                                         shared::kInstallationPath, &value)) {
    return installation;
  }
  installation.folder = value;
  // Requires a leading '/' and at least one other character, so "", "Quarnix", "/" and "//" are
  // not found. `folder` keeps the value even when not found.
  installation.found = value.starts_with('/') && value.find_first_not_of('/') != std::string::npos;
  return installation;
}

std::vector<InstalledLibrary> FindInstalledLibraries(const std::string& folder) {
  std::vector<InstalledLibrary> libraries;
  std::vector<platform::FoundFile> found;
  // A failed search gives the same empty list as a folder with no libraries.
  if (platform::FindFiles(folder + "/DLLs/*.so", &found) != platform::kErrorSuccess) {
    return libraries;
  }
  for (const platform::FoundFile& file : found) {
    // "QelSMTP.so" yields the name "QelSMTP". Folders and names without a dot are skipped.
    const size_t dot = file.name.rfind('.');
    if (file.is_folder || dot == std::string::npos) continue;
    libraries.push_back({file.name.substr(0, dot), folder + "/DLLs/" + file.name});
  }
  return libraries;
}

ComponentInventory FindInstalledComponents() {
  ComponentInventory inventory;
  std::vector<std::string> subkeys;
  const int code =
      platform::RegistryEnumSubkeys(shared::kVendorRoot, shared::kVendorKey, &subkeys);
  if (code != platform::kErrorSuccess) {
    inventory.error = shared::SystemHelpers::ErrorText(code);
    // Set to false so that the caller shows `error` instead of reporting that nothing is
    // installed.
    inventory.nothing_found = false;
    return inventory;
  }
  for (const std::string& subkey : subkeys) {
    // Subkeys that are none of the twelve are ignored. Two spellings of one name differing only in
    // case mark the same entry.
    const int index = ComponentIndex(subkey);
    if (index < 0) continue;
    inventory.installed[index] = true;
    inventory.nothing_found = false;
  }
  return inventory;
}

PackageInventory FindInstalledPackages() {
  const auto installed = [](std::string_view marker) {
    std::string text;
    // Read as text, a marker counts only when it is exactly "1"; "0", "2" or a missing value mean
    // not installed.
    return shared::RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey, marker,
                                            &text) &&
           text == "1";
  };
  return {installed(shared::kOxbrin), installed(shared::kPellmora)};
}

}  // namespace quarnix::uninstaller
