// The wizard banner pictures: 499 × 61 pixels in the 16 colours of a 4-bit bitmap, a band
// from dark to light blue with the page's title in large block letters. Deliverables build
// their banner resources with it (the pictures are ours to choose); PaintBanner
// (view/paint_banner.h) puts them on the screen.
#pragma once

#include <string_view>

#include "platform/ui/dialog_template.h"

namespace quarnix::platform::ui {

inline constexpr int kBannerWidth = 499;
inline constexpr int kBannerHeight = 61;

// Letters A–Z (either case), digits, blank, "-", "." and "/"; other characters draw as blanks.
Bitmap RenderBanner(std::string_view title);

}  // namespace quarnix::platform::ui
