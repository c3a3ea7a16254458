/*
 * Builds and runs a modal FLTK window for one Message, its size taken from the text as measured in
 * 12-point Helvetica. An optional icon box sits to the left of the text, and an OK button centred
 * below hides the window, which ends the wait loop. The window is a local, so its widgets are
 * deleted when the function returns.
 */
#include "platform/ui/view/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace quarnix::platform::ui {
namespace {

constexpr int kFontSize = 12;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

}  // namespace

void ShowMessageBox(const Message& message) {
  if (message.beep) fl_beep(FL_BEEP_ERROR);  // FLTK's name for the exclamation sound
  fl_font(FL_HELVETICA, kFontSize);
  int text_width = 0;
  int text_height = 0;
  fl_measure(message.text.c_str(), text_width, text_height, 0);
  const bool icon = message.icon != MessageIcon::kNone;
  const int text_left = kMargin + (icon ? kIconSize + kMargin : 0);
  // Wide enough for the text and its margins, and never narrower than the button with a margin on
  // each side: 12 + 75 + 12 = 99.
  const int width = std::max(text_left + text_width + kMargin, 2 * kMargin + kButtonWidth);
  // The body is as tall as the text or the 32-pixel icon, whichever is taller.
  const int body = std::max(text_height, icon ? kIconSize : 0);
  const int height = kMargin + body + kMargin + kButtonHeight + kMargin;

  // Modal, centred on the screen (where the pages are), its one button OK.
  Fl_Double_Window window((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height,
                          message.title.c_str());
  if (icon) {
    // The icon is a letter in a raised box: "!" for an exclamation, "i" for any other icon.
    auto* mark = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize,
                            message.icon == MessageIcon::kExclamation ? "!" : "i");
    mark->box(FL_THIN_UP_BOX);
    mark->labelfont(FL_TIMES_BOLD);
    mark->labelsize(28);
    mark->labelcolor(FL_BLUE);
  }
  auto* text = new Fl_Box(text_left, kMargin, text_width, body);
  text->copy_label(message.text.c_str());
  text->labelsize(kFontSize);
  text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  auto* ok = new Fl_Return_Button((width - kButtonWidth) / 2, height - kMargin - kButtonHeight,
                                  kButtonWidth, kButtonHeight, "OK");
  // Hiding the window ends the loop below; a lambda without captures converts to FLTK's callback
  // pointer.
  ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
  window.end();
  window.box(FL_UP_BOX);  // its edge shows where no window manager frames it
  window.set_modal();
  window.show();
  while (window.shown()) Fl::wait();
}

}  // namespace quarnix::platform::ui
