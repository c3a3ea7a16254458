// The setup helper's own resources: the banner bitmaps of its pages.
#pragma once

#include "platform/ui/dialog_template.h"

namespace quarnix::setup {

inline constexpr int kPasswordBanner = 2000;
inline constexpr int kMailServiceBanner = 2004;
inline constexpr int kAdvancedSetupBanner = 2019;
inline constexpr int kVirtualDirectoryBanner = 2020;

platform::ui::Bitmap LoadSetupResource(platform::ui::ResourceKind kind, int id);

}  // namespace quarnix::setup
