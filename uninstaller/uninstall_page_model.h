// The uninstall page without its window: which controls are shown, enabled and ticked, the
// message texts, the button's text, and what each action does. The view draws this state and
// forwards the user's actions; a run drives the progress window through ProgressView.
#pragma once

#include <array>
#include <string>

#include "shared/system_helpers.h"
#include "uninstaller/components.h"
#include "uninstaller/plans.h"
#include "uninstaller/progress_model.h"

namespace quarnix::uninstaller {

// The progress window as a run needs it.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // Created (its owner disabled for the run) and closed again (the owner enabled).
  virtual void Open(const ProgressModel& progress) = 0;
  virtual void Close() = 0;
  // The phase text or the percentage changed.
  virtual void Update(const ProgressModel& progress) = 0;
  // Every pending event of the thread handled, so the windows repaint and respond.
  virtual void DispatchPending() = 0;
};

// How the page ends: it stays, it closes back to the choice page, or the program ends.
enum class PageResult { kStay, kBack, kEnd };

struct BoxState {
  bool shown = false;
  bool enabled = true;
  bool ticked = false;
};

class UninstallPageModel {
 public:
  static constexpr int kStepsAroundPhase = 1666;

  // Opening: reads InstallationPath and prepares the page for the kind.
  explicit UninstallPageModel(UninstallKind kind);

  UninstallKind kind() const { return kind_; }
  bool active() const { return active_; }
  bool first_run() const { return first_run_; }
  const std::string& folder() const { return folder_; }
  bool found() const { return found_; }

  // Control state by id (check boxes, 1014 and 1032); text of button 1001.
  const BoxState& Box(int id) const;
  bool MessageBoxShown() const { return message_box_shown_; }
  bool MessageLineShown() const { return message_line_shown_; }
  const std::string& message_box() const { return message_box_; }
  const std::string& message_line() const { return message_line_; }
  const std::string& next_text() const { return next_text_; }
  // A registry failure of the inventory, to be shown once in a message box with OK.
  std::string TakeAlert();

  // A click on a check box flips its tick.
  void Click(int id);
  // Button 1001: ends the program once finished, otherwise runs the plan for what is ticked.
  PageResult PressNext(ProgressView* progress);
  PageResult PressBack() const { return PageResult::kBack; }
  // Ignored while the page still has work to offer.
  PageResult PressClose() const { return active_ ? PageResult::kStay : PageResult::kEnd; }

  // Everything the run's commands wrote.
  const std::string& command_output() const { return runner_.output(); }

 private:
  void Prepare();
  void Finish(const std::string& text);
  bool AnythingTicked() const;
  void Run(ProgressView* progress);
  BoxState* FindBox(int id);

  UninstallKind kind_;
  std::string folder_;
  bool found_ = false;
  bool active_ = true;
  bool first_run_ = true;
  std::array<BoxState, 2> packages_{};
  std::array<BoxState, kComponentCount> components_{};
  bool message_box_shown_ = false;
  bool message_line_shown_ = false;
  std::string message_box_;
  std::string message_line_;
  std::string next_text_ = "Uninstall >";
  std::string alert_;
  shared::SystemHelpers runner_;
};

}  // namespace quarnix::uninstaller
