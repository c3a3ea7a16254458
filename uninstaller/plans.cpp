/*
 * Carries out an uninstall of each kind in numbered phases, and hands every deletion to `steps_`.
 * Phase 0 clears registry keys, markers and example folders, and phase 1 deletes component files.
 * Any other phase unregisters libraries; for the complete kind it also deletes the installation
 * folder. `RunPhase` picks the plan from the kind and passes it only its part of the selection.
 * Package and complete plans list the installed libraries afresh from the folder on every call.
 * Component plans use the ticked table rows directly. The complete plan deletes the whole tree in
 * its last phase, so the phases must run in order.
 */
#include "uninstaller/plans.h"

#include <span>

#include "shared/registry_store.h"
#include "shared/vendor_key.h"
#include "uninstaller/inventory.h"

namespace quarnix::uninstaller {
namespace {

// Deletes the component's files of the given table rows only (a package removes some rows).
void RemoveFilesOf(RemovalSteps* steps, const InstalledLibrary& library,
                   std::span<const std::string_view> components) {
  // Only rows that name this library are removed. Every other row in the span is skipped.
  for (std::string_view component : components) {
    if (IsComponent(library.name, component)) steps->RemoveComponentFiles(component);
  }
}

bool IsSmtp(std::string_view name) { return IsComponent(name, "QelSMTP"); }

// The Pellmora package covers the libraries QelIMAP4 and QelSMTP.
bool InPellmoraPart(std::string_view name) {
  return IsComponent(name, "QelIMAP4") || IsSmtp(name);
}

}  // namespace

// Each kind reads only its own fields of the selection.
void UninstallPlans::RunPhase(UninstallKind kind, int phase, const Selection& selection) {
  switch (kind) {
    case UninstallKind::kPackages:
      RunPackagePhase(phase, selection.oxbrin, selection.pellmora);
      break;
    case UninstallKind::kComponents:
      RunComponentPhase(phase, selection.components);
      break;
    case UninstallKind::kComplete:
      RunCompletePhase(phase);
      break;
  }
}

// Removing SMTP also takes its mail service along with the registration.
void UninstallPlans::RemoveLibrary(std::string_view name, const std::string& path) {
  steps_->UnregisterAndForget(name, path);
  if (IsSmtp(name)) steps_->RemoveMailService();
}

// When both packages are ticked, the two run in the same phase, Oxbrin first.
void UninstallPlans::RunPackagePhase(int phase, bool oxbrin, bool pellmora) {
  if (oxbrin) RunOxbrinPhase(phase);
  if (pellmora) RunPellmoraPhase(phase);
}

void UninstallPlans::RunOxbrinPhase(int phase) {
  const std::vector<InstalledLibrary> libraries = FindInstalledLibraries(steps_->folder());
  if (phase == 0) {
    // Writing "0" to the Oxbrin marker is what makes the uninstall page disable the Oxbrin box
    // afterwards.
    shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, shared::kOxbrin, "0");
  }
  for (const InstalledLibrary& library : libraries) {
    // In phase 1, every installed library goes through the row filter, not just Oxbrin's
    // libraries. A library matching none of the three rows loses nothing.
    if (phase == 1) {
      // QelHTTP's custom tags stay: other packages' pages use them.
      static constexpr std::string_view kRows[] = {"QelSMTP", "QelRegistry", "QelPOP3"};
      RemoveFilesOf(steps_, library, kRows);
      continue;
    }
    // Phase 0 and the last phase act only on libraries that belong to the Oxbrin package.
    if (!InPackage(Package::kOxbrin, library.name)) continue;
    if (phase == 0) {
      steps_->RemoveComponentKey(library.name);
      steps_->RemoveExampleFolders(library.name);
    } else {
      RemoveLibrary(library.name, library.path);
    }
  }
}

void UninstallPlans::RunPellmoraPhase(int phase) {
  const std::vector<InstalledLibrary> libraries = FindInstalledLibraries(steps_->folder());
  if (phase == 0) {
    shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, shared::kPellmora,
                                      "0");
  }
  for (const InstalledLibrary& library : libraries) {
    if (phase == 1) {
      static constexpr std::string_view kRows[] = {"QelSMTP", "QelIMAP4"};
      RemoveFilesOf(steps_, library, kRows);
      continue;
    }
    // Libraries outside IMAP4 and SMTP are left alone in phase 0 and phase 2.
    if (!InPellmoraPart(library.name)) continue;
    if (phase == 0) {
      steps_->RemoveComponentKey(library.name);
      steps_->RemoveExampleFolders(library.name);
    } else {
      RemoveLibrary(library.name, library.path);
    }
  }
  if (phase == 0) {
    // These two folders go in phase 0, before the file and library phases.
    steps_->DeleteInstallationTree(steps_->folder() + "/QelSMTP");
    steps_->DeleteInstallationTree(steps_->folder() + "/Pellmora");
  } else if (phase == 2) {
    // Services also holds the page server's service definitions: of it the package owns the
    // mail service's programs, and the folder only when nothing else is left in it.
    steps_->RemoveMailServicePrograms();
    steps_->RemoveEmptyInstallationFolder(steps_->folder() + "/Services");
  }
}

// `ticked` is indexed in the order of `kComponents`. Unticked components are skipped in every
// phase.
void UninstallPlans::RunComponentPhase(int phase, const std::array<bool, kComponentCount>& ticked) {
  for (int i = 0; i < kComponentCount; ++i) {
    if (!ticked[i]) continue;
    const std::string_view name = kComponents[i];
    if (phase == 0) {
      steps_->RemoveComponentKey(name);
      steps_->RemoveExampleFolders(name);
    } else if (phase == 1) {
      steps_->RemoveComponentFiles(name);
    } else {
      // Run whether or not the file is still there: the registration and Admin.ini entries
      // may outlive a library deleted by hand.
      RemoveLibrary(name, steps_->folder() + "/DLLs/" + std::string(name) + ".so");
    }
  }
}

void UninstallPlans::RunCompletePhase(int phase) {
  const std::vector<InstalledLibrary> libraries = FindInstalledLibraries(steps_->folder());
  if (phase == 0) {
    std::string programs;
    if (shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kShellFoldersKey,
                                          shared::kCommonPrograms, &programs)) {
      // The second argument is the Common Programs folder itself.
      steps_->DeleteFolderTree(programs + "/Quarnix", programs);
    }
    std::string flag;
    if (shared::RegistryStore::ReadDword(shared::kVendorRoot, shared::kVendorKey,
                                         shared::kVirtualDirectory, &flag) &&
        flag == "1") {
      for (std::string_view value : {shared::kAdmin, shared::kExamples}) {
        std::string name;
        if (shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey, value,
                                              &name) &&
            !name.empty()) {
          steps_->RemoveVirtualDirectory(name);
        }
      }
    }
    // Component keys are deleted first so that the vendor key below has no subkeys left and can be
    // deleted.
    for (const InstalledLibrary& library : libraries) steps_->RemoveComponentKey(library.name);
    // The vendor key goes only when no subkey is left; the store refuses otherwise.
    shared::RegistryStore::DeleteKey(shared::kVendorRoot, shared::kVendorKey);
    shared::RegistryStore::DeleteKey(shared::kVendorRoot, shared::kUninstallKey);
  } else if (phase == 1) {
    for (const InstalledLibrary& library : libraries) steps_->RemoveComponentFiles(library.name);
  } else {
    // Libraries are unregistered while their files still exist; only then is the whole
    // installation folder deleted.
    for (const InstalledLibrary& library : libraries) RemoveLibrary(library.name, library.path);
    steps_->DeleteInstallationTree(steps_->folder());
  }
}

}  // namespace quarnix::uninstaller
