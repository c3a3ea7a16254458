/*
 * Wizard page with a No/Yes radio pair and a hyperlink to the installation's administration help.
 * BindRadioGroup ties the pair to choice. Every time the page opens, the link's address is built
 * from InstallationPath. Press, click and loss of focus are forwarded to the HyperlinkStatic, and
 * the control's colour is refreshed after each one so the link's state is visible.
 */
#include "setup_helper/advanced_setup_page.h"

#include "setup_helper/setup_resources.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

}  // namespace

AdvancedSetupPage::AdvancedSetupPage()
    : WizardPage(
          FrameKind::kOtherPage, kAdvancedSetupBanner, true,
          {{kNoId, ControlKind::kStatic,
            "Please select the type of Advanced Setup you prefer, then click Next to continue.",
            {17, 40, 303, 10}},
           {kNoId, ControlKind::kStatic,
            "Do you intend to install Quarnix Sentrel administration pages? This allows you to "
            "secure\r\nthe usage of this component in a shared hosting environment and also this "
            "component can be",
            {17, 56, 303, 16}},
           {kNoId, ControlKind::kStatic, "configured through", {17, 72, 60, 8}},
           {kPanelLink, ControlKind::kLink, kPanelName, {79, 72, 56, 8}},
           {kNoId, ControlKind::kStatic, ".", {135, 72, 8, 8}},
           {kNoThanksRadio, ControlKind::kRadioButton, "No, Thanks", {17, 93, 53, 10}},
           {kYesPleaseRadio, ControlKind::kRadioButton, "Yes, Please", {17, 111, 53, 10}}}) {
  // The position in the list gives the value: kNoThanksRadio gives 0 and kYesPleaseRadio gives 1.
  BindRadioGroup({kNoThanksRadio, kYesPleaseRadio}, &choice);
}

std::string AdvancedSetupPage::DocumentationAddress() {
  std::string folder;
  // If the read fails, the folder is cleared, so the address becomes "/Admin/help.htm".
  if (!shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey,
                                         shared::kInstallationPath, &folder)) {
    folder.clear();
  }
  return folder + "/Admin/help.htm";
}

void AdvancedSetupPage::OnOpenPage() {
  // The address is attached again on each open, so InstallationPath is read at that moment.
  control(kPanelLink).text = link_.Attach(control(kPanelLink).text, DocumentationAddress());
  ShowLinkColour();
}

void AdvancedSetupPage::ShowLinkColour() { control(kPanelLink).colour = link_.Colour(); }

void AdvancedSetupPage::OnPress(int id) {
  if (id != kPanelLink) return;
  link_.Press();
  SetFocus(kPanelLink);
  ShowLinkColour();
}

void AdvancedSetupPage::OnPageClick(int id) {
  if (id != kPanelLink) return;
  const std::string failure = link_.Open();
  if (!failure.empty()) {
    // A failure to open is posted as an exclamation message with an empty title. The colour is
    // still refreshed afterward.
    Post({"", failure, platform::ui::MessageIcon::kExclamation, true});
  }
  ShowLinkColour();
}

// Only losing focus matters. Gaining focus, or any other control, is ignored.
void AdvancedSetupPage::OnFocusChange(int id, bool has_focus) {
  if (id != kPanelLink || has_focus) return;
  link_.LoseFocus();
  ShowLinkColour();
}

}  // namespace quarnix::setup
