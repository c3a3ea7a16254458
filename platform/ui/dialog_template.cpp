/*
 * Scales dialog units to pixels with integer division, so 331 × 218 units become 496 × 354 pixels.
 */
#include "platform/ui/dialog_template.h"

namespace quarnix::platform::ui {

DialogRect ToPixels(const DialogRect& dialog_units) {
  return {dialog_units.x * 6 / 4, dialog_units.y * 13 / 8, dialog_units.width * 6 / 4,
          dialog_units.height * 13 / 8};
}

}  // namespace quarnix::platform::ui
