#include "platform/ui/view/paint_banner.h"

#include <FL/fl_draw.H>

#include <algorithm>

namespace quarnix::platform::ui {

void PaintBanner(ResourceLoader resources, int bitmap_id) {
  if (resources == nullptr) return;
  const Bitmap bitmap = resources(ResourceKind::kBitmap, bitmap_id);
  if (bitmap.empty()) return;
  constexpr int kWidth = 499;
  constexpr int kHeight = 63;
  const int width = std::min(kWidth, bitmap.width);
  const int height = std::min(kHeight, bitmap.height);
  // Rows are bitmap.width pixels long whatever part of them is painted.
  fl_draw_image(bitmap.rgb.data(), -1, 0, width, height, 3, bitmap.width * 3);
}

}  // namespace quarnix::platform::ui
