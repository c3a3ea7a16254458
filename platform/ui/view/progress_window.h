// ProgressWindow: a modeless progress window on the screen, built from its template like a
// page; the owner's window is disabled while it exists (if it was enabled). Every Step first
// dispatches the pending events of all windows, so they repaint and respond between steps.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>

#include "platform/ui/dialog_template.h"
#include "platform/ui/progress.h"

namespace quarnix::platform::ui {

class ProgressWindow : public ProgressModel {
 public:
  ProgressWindow(const DialogTemplate& layout, Fl_Window* owner);
  ~ProgressWindow() override;

  void SetPhase(std::string_view text) override;
  void Step() override;

 private:
  Fl_Double_Window* window_ = nullptr;
  Fl_Box* phase_ = nullptr;
  Fl_Box* percent_ = nullptr;
  Fl_Progress* bar_ = nullptr;
  Fl_Window* owner_ = nullptr;
  bool disabled_owner_ = false;
};

}  // namespace quarnix::platform::ui
