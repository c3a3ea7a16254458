/*
 * Checks $DISPLAY with Xlib alone, opening a connection and closing it at once to see whether the
 * server answers.
 */
#include "platform/ui/view/display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace quarnix::platform::ui {

bool DisplayNamed() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && *name != '\0';
}

bool DisplayAvailable() {
  if (!DisplayNamed()) return false;
  Display* display = XOpenDisplay(std::getenv("DISPLAY"));
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace quarnix::platform::ui
