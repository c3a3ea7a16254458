// AdvancedSetupPage (dialog 2016): whether the Sentrel administration pages are wanted, with
// the link to the administration documentation. The choice is 0 for "No, Thanks" and 1 for
// "Yes, Please"; the caller sets the preselected one and reads it after the page closed.
#pragma once

#include <string>

#include "setup_helper/hyperlink_static.h"
#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

inline constexpr int kNoThanksRadio = 2049;
inline constexpr int kYesPleaseRadio = 2050;
inline constexpr int kPanelLink = 2053;
// The link's text: what the administration pages are configured through.
inline constexpr const char* kPanelName = "Quarnix Admin";

class AdvancedSetupPage : public WizardPage {
 public:
  AdvancedSetupPage();

  int choice = 0;
  const HyperlinkStatic& link() const { return link_; }
  // The administration documentation of the installation (InstallationPath + "/Admin/help.htm").
  static std::string DocumentationAddress();

 protected:
  void OnOpenPage() override;
  void OnPress(int id) override;
  void OnPageClick(int id) override;
  void OnFocusChange(int id, bool has_focus) override;

 private:
  void ShowLinkColour();
  HyperlinkStatic link_;
};

}  // namespace quarnix::setup
