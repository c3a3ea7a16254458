/*
 * Builds the common frame of the setup pages and turns their buttons into page ends. Each page's
 * own controls come first, then the Back, Next and Cancel row, a rule and a disabled label. Back
 * and Next both end the page with kOk and differ only in back_flag, which callers read afterwards;
 * Next ends the page only once the page's OnNext accepts.
 */
#include "setup_helper/wizard_page.h"

#include <utility>

#include "setup_helper/setup_resources.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::DialogTemplate;
using platform::ui::kNoId;

DialogTemplate MakeTemplate(FrameKind frame, int banner, bool foreground,
                            std::vector<ControlSpec> controls) {
  DialogTemplate layout{"InstallShield Wizard", {0, 0, 331, 218}};
  layout.banner = banner;
  layout.foreground = foreground;
  layout.resources = LoadSetupResource;
  layout.controls = std::move(controls);
  // The password frame disables Back and every other frame disables Cancel; OnOpen also disables
  // Back when back_flag is 0.
  const bool password = frame == FrameKind::kPasswordPage;
  ControlSpec back{kBackButton, ControlKind::kPushButton, "< &Back", {165, 197, 50, 14}};
  ControlSpec cancel{kCancelButton, ControlKind::kPushButton, "Cancel", {271, 197, 50, 14}};
  if (password) {
    back.Disabled();
  } else {
    cancel.Disabled();
  }
  layout.controls.push_back(back);
  layout.controls.push_back({kNextButton, ControlKind::kDefaultPushButton, "&Next >",
                             {215, 197, 50, 14}});
  layout.controls.push_back(cancel);
  layout.controls.push_back({kRule, ControlKind::kEtchedRule, "", {41, 181, 289, 5}});
  layout.controls.push_back(
      ControlSpec{kNoId, ControlKind::kStatic, "InstallShield", {1, 180, 38, 8}}.Disabled());
  return layout;
}

}  // namespace

WizardPage::WizardPage(FrameKind frame, int banner, bool foreground,
                       std::vector<ControlSpec> controls)
    : Page(MakeTemplate(frame, banner, foreground, std::move(controls))), frame_(frame) {}

void WizardPage::Severe(std::string_view text, int control_id) {
  Post({"Severe", std::string(text), platform::ui::MessageIcon::kExclamation, false});
  SetFocus(control_id);
}

void WizardPage::OnOpen() {
  // A page opened with back_flag 0 has nothing to return to, so Back stays disabled whatever the
  // frame.
  if (back_flag == 0) control(kBackButton).enabled = false;
  OnOpenPage();
}

void WizardPage::OnClick(int id) {
  switch (id) {
    case kBackButton:
      back_flag = 1;
      if (UpdateData(true)) End(platform::ui::PageResult::kOk);
      break;
    case kNextButton:
      // A false OnNext leaves the page open and back_flag untouched.
      if (!UpdateData(true) || !OnNext()) return;
      back_flag = 0;
      if (UpdateData(true)) End(platform::ui::PageResult::kOk);
      break;
    case kCancelButton:
      End(platform::ui::PageResult::kCancel);
      break;
    default:
      OnPageClick(id);
  }
}

// Only the password frame can be closed from the title bar or with Escape; on other pages both do
// nothing.
void WizardPage::OnCloseBox() {
  if (frame_ == FrameKind::kPasswordPage) End(platform::ui::PageResult::kCancel);
}

void WizardPage::OnEscape() { OnCloseBox(); }

}  // namespace quarnix::setup
