/*
 * Binds the three radio buttons to `kind_`. On Next, this page runs the uninstall page of the
 * selected kind modally, and ends itself only when that page returns kCancel.
 */
#include "uninstaller/choice_page.h"

#include "platform/ui/page_runner.h"
#include "uninstaller/page_templates.h"
#include "uninstaller/uninstall_page.h"

namespace quarnix::uninstaller {

ChoicePage::ChoicePage() : Page(ChoiceTemplate()) {
  BindRadioGroup({kIdPackagesRadio, kIdComponentsRadio, kIdCompleteRadio}, &kind_);
}

void ChoicePage::OnClick(int id) {
  if (id == kIdCancel) {
    End(platform::ui::PageResult::kCancel);
    return;
  }
  if (id != kIdNext) return;
  UninstallPage page(static_cast<UninstallKind>(kind_));
  if (runner()->RunModal(page) == platform::ui::PageResult::kCancel) {
    End(platform::ui::PageResult::kCancel);
  }
}

}  // namespace quarnix::uninstaller
