#include "uninstaller/removal_steps.h"

#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/file/file_attributes.h"
#include "platform/file_system/confined_folder.h"
#include "platform/file_system/file_system.h"
#include "platform/path/path.h"
#include "platform/path_resolution/path_resolution.h"
#include "sentrel/site_folder.h"
#include "shared/ini_store.h"
#include "shared/mail_service_contract.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"
#include "shared/write_checked.h"
#include "uninstaller/components.h"

namespace quarnix::uninstaller {
namespace {

constexpr std::string_view kAdminSections[] = {"AllMethods", "DefaultMethods", "Versions",
                                               "Updates", "NewComponents"};
constexpr std::string_view kSettingsLists[] = {"Installed", "Default", "Applied"};

// Whether `path`, resolved through links, is `boundary` or lies inside it.
bool ResolvesInside(const std::string& path, const std::string& boundary) {
  if (!sentrel::IsAbsolutePath(path) || !sentrel::IsAbsolutePath(boundary)) return false;
  const auto resolved_path = platform::ResolveExistingPrefix(path);
  const auto resolved_boundary = platform::ResolveExistingPrefix(boundary);
  return resolved_path && resolved_boundary &&
         platform::PathLiesInside(*resolved_path, *resolved_boundary);
}

}  // namespace

RemovalSteps::RemovalSteps(std::string folder, shared::SystemHelpers* runner)
    : folder_(std::move(folder)), runner_(runner) {}

void RemovalSteps::RemoveComponentKey(std::string_view name) {
  shared::RegistryStore::DeleteKey(shared::kVendorRoot,
                                   std::string(shared::kVendorKey) + "\\" + std::string(name));
}

void RemovalSteps::RemoveExampleFolders(std::string_view name) {
  for (std::string_view examples : {"/Examples/ASP/", "/Examples/CF/", "/Examples/C++/"}) {
    DeleteInstallationTree(folder_ + std::string(examples) + std::string(name));
  }
}

void RemovalSteps::DeleteFolderTree(const std::string& folder, const std::string& boundary) {
  // Everything is removed beneath the boundary's descriptor: a folder swapped for a link while
  // the tree is walked cannot lead the removal out of it.
  platform::ConfinedFolder confined;
  if (confined.Open(boundary) != platform::kErrorSuccess) return;
  {
    const platform::ConfinementScope scope(&confined);
    if (folder != boundary && platform::IsSymbolicLink(folder)) {
      // The link is the installation's; what it points to is not.
      if (ResolvesInside(std::string(platform::ParentFolder(folder)), boundary)) platform::RemoveFile(folder);
      return;
    }
    if (!ResolvesInside(folder, boundary)) return;
    RemoveTree(folder);
  }
  // The boundary itself is no entry beneath itself: it goes once its content has.
  if (folder == boundary) platform::RemoveFolder(folder);
}

void RemovalSteps::RemoveTree(const std::string& folder) {
  std::vector<platform::FoundFile> found;
  if (platform::FindFiles(folder + "/*.*", &found) == platform::kErrorSuccess) {
    for (const platform::FoundFile& entry : found) {
      if (entry.name == "." || entry.name == "..") continue;
      const std::string path = folder + "/" + entry.name;
      if (entry.is_folder && !platform::IsSymbolicLink(path)) {
        RemoveTree(path);
      } else {
        platform::RemoveFile(path);
      }
    }
  }
  platform::RemoveFolder(folder);
}

void RemovalSteps::RemoveComponentFiles(std::string_view name) {
  for (std::string_view file : ComponentFiles(name)) platform::RemoveFile(folder_ + std::string(file));
}

void RemovalSteps::UnregisterAndForget(std::string_view name, const std::string& library) {
  runner_->RunCommand("\"" + folder_ + "/bin/regsvr32\" -s -u \"" + library + "\"");
  platform::RemoveFile(library);
  const std::string admin = folder_ + "/Admin.ini";
  for (std::string_view section : kAdminSections) shared::IniStore::DeleteKey(admin, section, name);
  // Writing the lists back would create a missing Admin.ini just to leave it empty.
  if (!platform::PathExists(admin)) return;
  for (std::string_view list : kSettingsLists) {
    const std::string kept =
        shared::IniStore::ListRemove(shared::IniStore::GetValue(admin, "Settings", list), name);
    shared::WriteChecked(admin, "Settings", list, kept, 0, shared::CheckedWriteWording::kInstaller);
  }
}

void RemovalSteps::RemoveMailService() {
  const std::string program = folder_ + std::string(shared::kMailServiceProgram);
  if (shared::SystemHelpers::FileExists(program)) {
    runner_->RunCommand(shared::MailServiceStopCommand(folder_));
    runner_->RunCommand(shared::MailServiceUninstallCommand(folder_));
  }
  RemoveMailServicePrograms();
}

void RemovalSteps::RemoveMailServicePrograms() {
  platform::RemoveFile(folder_ + std::string(shared::kMailServiceProgram));
  platform::RemoveFile(folder_ + std::string(shared::kMailService32Program));
}

void RemovalSteps::RemoveEmptyInstallationFolder(const std::string& folder) {
  // A folder that is not empty stays: removing a folder never removes what it holds.
  if (!platform::IsSymbolicLink(folder) && ResolvesInside(folder, folder_)) {
    platform::RemoveFolder(folder);
  }
}

void RemovalSteps::RemoveVirtualDirectory(std::string_view name) {
  // A quote in the name would end its argument early and hand vdirdel arguments of its own.
  if (name.find('"') != std::string_view::npos) return;
  runner_->RunCommand("\"" + folder_ + "/Scripts/vdirdel\" \"" + std::string(name) + "\"");
}

}  // namespace quarnix::uninstaller
