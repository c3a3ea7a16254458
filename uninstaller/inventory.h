// What the uninstaller finds installed: the installation folder, the component libraries in
// its DLLs folder, the components registered below the vendor key and the two package markers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "uninstaller/components.h"

namespace quarnix::uninstaller {

// InstallationPath, read once when an uninstall page opens. Found only when the value can be
// read and names an absolute folder other than the root: every removal path is this text with
// a fixed part appended, so an empty or relative value would reach the whole file system (or
// the current folder) instead of the installation.
struct Installation {
  bool found = false;
  std::string folder;
};
Installation ReadInstallation();

// A library found by the search for "DLLs/*.so" below the installation folder.
struct InstalledLibrary {
  std::string name;  // the file name up to its last "."
  std::string path;  // the folder text, "/DLLs/" and the file name
};
std::vector<InstalledLibrary> FindInstalledLibraries(const std::string& folder);

// The components registered as subkeys of the vendor key. `nothing_found` is true when no
// subkey is one of the twelve. When the key cannot be enumerated, `error` holds the system's
// text for the code (shown in a message box), `nothing_found` is false and `installed` holds
// what was seen before the failure.
struct ComponentInventory {
  std::array<bool, kComponentCount> installed{};
  bool nothing_found = true;
  std::string error;
};
ComponentInventory FindInstalledComponents();

// A package is installed when its marker reads as "1".
struct PackageInventory {
  bool oxbrin = false;
  bool pellmora = false;
};
PackageInventory FindInstalledPackages();

}  // namespace quarnix::uninstaller
