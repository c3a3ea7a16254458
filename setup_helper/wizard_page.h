// WizardPage: the frame every page of the setup helper is built on, so that the pages look
// like the installer's own: the "InstallShield Wizard" dialog of 331 × 218 dialog units, its
// banner, the bottom row (< Back, Next >, Cancel, the rule and the "InstallShield" mark), the
// back flag, "Severe" messages and the close-box rule.
//
// Back flag: the caller sets back_flag before showing the page (0 disables Back when the page
// opens) and reads it after: 1 the user pressed Back, 0 Next. Back reads the fields back and
// closes; Next reads them, runs OnNext (the page's checks and writes) and closes only when it
// passes. Both close through the OK result. Cancel, and on the password page alone the close
// box and Escape, close with the Cancel result.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/page.h"

namespace quarnix::setup {

inline constexpr int kBackButton = 3;
inline constexpr int kNextButton = 1001;
inline constexpr int kCancelButton = 1002;
inline constexpr int kRule = 1004;

// Which frame a page uses: the password page's row has Back disabled and Cancel enabled, and
// its close box cancels; every other page has Back enabled, Cancel disabled and a dead close box.
enum class FrameKind { kPasswordPage, kOtherPage };

class WizardPage : public platform::ui::Page {
 public:
  WizardPage(FrameKind frame, int banner, bool foreground,
             std::vector<platform::ui::ControlSpec> controls);

  int back_flag = 0;

 protected:
  // A failed check: "Severe" message box, then the focus to the offending control.
  void Severe(std::string_view text, int control_id);

  // The page's own opening; the frame has already applied the back flag.
  virtual void OnOpenPage() {}
  // The page's checks and writes; true lets Next close the page.
  virtual bool OnNext() { return true; }
  // Clicks on the page's own controls.
  virtual void OnPageClick(int /*id*/) {}

  void OnOpen() final;
  void OnClick(int id) final;
  void OnCloseBox() override;
  void OnEscape() override;

 private:
  FrameKind frame_;
};

}  // namespace quarnix::setup
