/*
 * Keeps the selected uninstall kind without a window: Click maps a radio id to its kind, and
 * SelectedRadio maps the kind back to its radio id.
 */
#include "uninstaller/choice_page_model.h"

#include "uninstaller/page_layouts.h"

namespace quarnix::uninstaller {

void ChoicePageModel::Click(int id) {
  if (id == kIdPackagesRadio) kind_ = UninstallKind::kPackages;
  if (id == kIdComponentsRadio) kind_ = UninstallKind::kComponents;
  if (id == kIdCompleteRadio) kind_ = UninstallKind::kComplete;
}

int ChoicePageModel::SelectedRadio() const {
  switch (kind_) {
    case UninstallKind::kPackages: return kIdPackagesRadio;
    case UninstallKind::kComponents: return kIdComponentsRadio;
    case UninstallKind::kComplete: return kIdCompleteRadio;
  }
  // Reached only for a value outside the three cases, which then shows as packages.
  return kIdPackagesRadio;
}

}  // namespace quarnix::uninstaller
