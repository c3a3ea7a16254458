/*
 * Draws a link as underlined label text and turns mouse, Space and focus events into the four
 * Event values passed to the callback given at construction. The widget holds no state apart from
 * that callback.
 */
#include "platform/ui/view/link_widget.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <utility>

namespace quarnix::platform::ui {

LinkWidget::LinkWidget(int x, int y, int width, int height, std::function<void(Event)> on_event)
    : Fl_Box(x, y, width, height), on_event_(std::move(on_event)) {
  box(FL_NO_BOX);
  align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  // Keeps FLTK from drawing its focus box around the text.
  clear_visible_focus();
}

void LinkWidget::FitToText() {
  if (label() == nullptr) return;
  fl_font(labelfont(), labelsize());
  int width = 0;
  int height = 0;
  // A width of 0 measures without wrapping, so the result is the width of the longest line.
  fl_measure(label(), width, height, 0);
  // The static's vertical centring: the middle stays where it was.
  const int middle = y() + h() / 2;
  // Two pixels beyond the text width: one for the text's 1-pixel left inset, and one for the
  // underline's last pixel at x + 1 + width.
  size(width + 2, height);
  position(x(), middle - height / 2);
}

void LinkWidget::draw() {
  if (label() == nullptr) return;
  fl_font(labelfont(), labelsize());
  fl_color(labelcolor());
  // The baseline of one line of text centred vertically in the box.
  const int baseline = y() + (h() + fl_height()) / 2 - fl_descent();
  fl_draw(label(), x() + 1, baseline);
  const int width = static_cast<int>(fl_width(label()));
  fl_line(x() + 1, baseline + 1, x() + 1 + width, baseline + 1);
}

int LinkWidget::handle(int event) {
  switch (event) {
    case FL_ENTER:
      if (window() != nullptr) window()->cursor(FL_CURSOR_HAND);
      return 1;
    case FL_LEAVE:
      if (window() != nullptr) window()->cursor(FL_CURSOR_DEFAULT);
      redraw();
      return 1;
    case FL_PUSH:
      // Only the left button acts, and other buttons are left unhandled.
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      Fl::focus(this);
      on_event_(Event::kPress);
      return 1;
    case FL_RELEASE:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      // A release counts as a click only while the pointer is still over the link, so dragging off
      // cancels it.
      if (Fl::event_inside(this)) on_event_(Event::kRelease);
      return 1;
    case FL_FOCUS:
      on_event_(Event::kFocus);
      redraw();
      return 1;
    case FL_UNFOCUS:
      on_event_(Event::kUnfocus);
      redraw();
      return 1;
    case FL_KEYBOARD:
      if (Fl::event_key() == ' ') {
        on_event_(Event::kRelease);
        return 1;
      }
      return 0;
    default:
      return Fl_Box::handle(event);
  }
}

}  // namespace quarnix::platform::ui
