/*
 * Builds a modeless progress window from a dialog template and keeps its widgets in step with the
 * ProgressModel base it extends. The constructor makes one widget per control: the progress bar, a
 * centred static and a plain static become the bar, phase and percent widgets, and any other
 * control becomes a button. It then disables the owner if the owner was enabled, and shows the
 * window. The destructor hides and deletes the window, and re-enables the owner only if it was the
 * one that disabled it. SetPhase and Step first update the model, then copy its phase, range,
 * position and percent text onto whichever of those widgets exist.
 */
#include "platform/ui/view/progress_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

namespace quarnix::platform::ui {
namespace {

// Returns the text of the first plain static control, the same kind of control the percent box is
// built from, so the model starts from the text that box shows. Returns empty text when the
// template has no plain static.
std::string InitialPercent(const DialogTemplate& layout) {
  for (const ControlSpec& control : layout.controls) {
    if (control.kind == ControlKind::kStatic) return control.text;
  }
  return "";
}

}  // namespace

ProgressWindow::ProgressWindow(const DialogTemplate& layout, Fl_Window* owner)
    : ProgressModel(InitialPercent(layout)), owner_(owner) {
  const DialogRect size = ToPixels(layout.size);
  window_ = new Fl_Double_Window(size.width, size.height, layout.caption.c_str());
  if (!layout.has_caption) window_->border(0);
  // The close box and Escape do nothing: a run cannot be interrupted.
  window_->callback([](Fl_Widget*, void*) {});
  for (const ControlSpec& control : layout.controls) {
    const DialogRect r = ToPixels(control.rect);
    Fl_Widget* widget = nullptr;
    if (control.kind == ControlKind::kProgressBar) {
      bar_ = new Fl_Progress(r.x, r.y, r.width, r.height);
      bar_->selection_color(fl_rgb_color(0, 0, 128));
      widget = bar_;
    } else if (control.kind == ControlKind::kCentredStatic) {
      phase_ = new Fl_Box(r.x, r.y, r.width, r.height);
      phase_->copy_label(control.text.c_str());
      widget = phase_;
    } else if (control.kind == ControlKind::kStatic) {
      percent_ = new Fl_Box(r.x, r.y, r.width, r.height);
      percent_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
      percent_->copy_label(control.text.c_str());
      widget = percent_;
    } else {
      // Any other control kind becomes a plain button with its template text; no callback is set
      // on it here.
      widget = new Fl_Button(r.x, r.y, r.width, r.height);
      widget->copy_label(control.text.c_str());
    }
    widget->labelsize(10);
    if (!control.visible) widget->hide();
  }
  window_->end();
  // The bar's range is read from the model once every widget exists; Step reads it again after
  // each model step.
  if (bar_ != nullptr) {
    bar_->minimum(static_cast<float>(lower()));
    bar_->maximum(static_cast<float>(upper()));
  }
  if (owner_ != nullptr) {
    window_->position(owner_->x() + (owner_->w() - window_->w()) / 2,
                      owner_->y() + (owner_->h() - window_->h()) / 2);
    // Only an active owner is deactivated and recorded, so the destructor never activates an owner
    // that something else had disabled.
    if (owner_->active()) {
      owner_->deactivate();
      disabled_owner_ = true;
    }
  }
  window_->set_non_modal();
  window_->show();
  // Processes pending events so the window is on the screen before the caller starts its work.
  Fl::check();
}

ProgressWindow::~ProgressWindow() {
  window_->hide();
  delete window_;
  if (disabled_owner_) owner_->activate();
  Fl::check();
}

void ProgressWindow::SetPhase(std::string_view text) {
  ProgressModel::SetPhase(text);
  if (phase_ != nullptr) phase_->copy_label(phase().c_str());
}

void ProgressWindow::Step() {
  Fl::check();
  // The change count taken before the model steps shows whether the step produced new percent
  // text, so the label is copied only when it did.
  const int changes = percent_changes();
  ProgressModel::Step();
  if (bar_ != nullptr) {
    bar_->minimum(static_cast<float>(lower()));
    bar_->maximum(static_cast<float>(upper()));
    bar_->value(static_cast<float>(position()));
  }
  if (percent_ != nullptr && percent_changes() != changes) percent_->copy_label(percent_text().c_str());
}

}  // namespace quarnix::platform::ui
