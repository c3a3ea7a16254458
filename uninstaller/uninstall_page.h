// The uninstall page (dialog 131): for its kind it offers the installed packages or components,
// or asks to confirm the complete uninstall, runs the plan with the progress window and offers
// again what is left, until it finishes with "Finish". Only the fields and the page's rules
// live here; a PageRunner shows it (FLTK, the terminal, or a test's script).
#pragma once

#include <array>
#include <string>

#include "platform/ui/page.h"
#include "shared/system_helpers.h"
#include "uninstaller/components.h"
#include "uninstaller/plans.h"

namespace quarnix::uninstaller {

class UninstallPage : public platform::ui::Page {
 public:
  static constexpr int kStepsAroundPhase = 1666;

  explicit UninstallPage(UninstallKind kind);

  UninstallKind kind() const { return kind_; }
  bool active() const { return active_ != 0; }
  const std::string& folder() const { return folder_; }
  // The text the page ends on: the message line for components, the message box otherwise.
  const std::string& final_text() const;

 protected:
  void OnOpen() override;
  void OnClick(int id) override;
  void OnCloseBox() override;

 private:
  void Prepare();
  void Finish(const std::string& text);
  bool AnythingTicked() const;
  void Run();

  UninstallKind kind_;
  std::string folder_;
  bool found_ = false;
  int active_ = 1;
  int first_run_ = 1;
  std::array<int, 2> packages_{};
  std::array<int, kComponentCount> components_{};
  std::string message_box_;
  std::string message_line_;
  shared::SystemHelpers runner_;
};

}  // namespace quarnix::uninstaller
