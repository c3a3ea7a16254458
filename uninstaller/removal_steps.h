// The removal steps the uninstall plans are made of. None of them reports a failure: a missing
// file, folder or key, a refused write or a command that fails is passed over and the plan goes
// on. Nothing outside the installation folder (and the start-menu folder the installer made)
// is touched: folder trees are removed only where they resolve to a place inside the folder
// they belong to, and symbolic links are removed as links, never followed.
#pragma once

#include <string>
#include <string_view>

#include "shared/system_helpers.h"

namespace quarnix::uninstaller {

class RemovalSteps {
 public:
  // `folder` is the installation folder as read from InstallationPath; every path is that text
  // with a fixed part appended. Commands run through `runner`, which keeps their output.
  RemovalSteps(std::string folder, shared::SystemHelpers* runner);

  const std::string& folder() const { return folder_; }

  // Deletes the component's subkey of the vendor key.
  void RemoveComponentKey(std::string_view name);
  // Examples/ASP/NAME, Examples/CF/NAME and Examples/C++/NAME, in this order.
  void RemoveExampleFolders(std::string_view name);
  // The tree at `folder`, which must lie inside `boundary` (both resolved through links).
  void DeleteFolderTree(const std::string& folder, const std::string& boundary);
  // A tree below the installation folder.
  void DeleteInstallationTree(const std::string& folder) { DeleteFolderTree(folder, folder_); }
  // The component's administration pages and custom tags, in the table's order.
  void RemoveComponentFiles(std::string_view name);
  // regsvr32 -s -u on the library (the installation's own bin/regsvr32), the library deleted,
  // the component's keys and list entries removed from Admin.ini.
  void UnregisterAndForget(std::string_view name, const std::string& library);
  // The mail service stopped and uninstalled by its own program, then its programs deleted.
  void RemoveMailService();
  // The mail service's programs deleted, without running them.
  void RemoveMailServicePrograms();
  // The folder below the installation folder, only when nothing is left in it.
  void RemoveEmptyInstallationFolder(const std::string& folder);
  // "FOLDER/Scripts/vdirdel" "NAME".
  void RemoveVirtualDirectory(std::string_view name);

 private:
  void RemoveTree(const std::string& folder);

  std::string folder_;
  shared::SystemHelpers* runner_;
};

}  // namespace quarnix::uninstaller
