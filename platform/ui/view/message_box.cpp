#include "platform/ui/view/message_box.h"

#include <FL/fl_ask.H>

namespace quarnix::platform::ui {

void ShowMessageBox(const Message& message) {
  if (message.beep) fl_beep(FL_BEEP_ERROR);  // FLTK names the exclamation sound so
  fl_close = "OK";
  fl_message_title(message.title.c_str());
  // "%s": the text is shown as it is, never read as a format.
  if (message.icon == MessageIcon::kExclamation) {
    fl_alert("%s", message.text.c_str());
  } else {
    fl_message("%s", message.text.c_str());
  }
}

}  // namespace quarnix::platform::ui
