// PaintBanner: paints a banner bitmap into the current window's client area at (−1, 0), a
// destination and source of 499 × 63 pixels; what the bitmap lacks of that is left unpainted.
// The bitmap is loaded from the deliverable's resources for each call and released after it; a
// missing bitmap paints nothing. Call it from a window's draw().
#pragma once

#include "platform/ui/dialog_template.h"

namespace quarnix::platform::ui {

void PaintBanner(ResourceLoader resources, int bitmap_id);

}  // namespace quarnix::platform::ui
