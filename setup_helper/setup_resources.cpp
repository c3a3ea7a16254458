/*
 * Renders the titled banner bitmap for each setup page banner id declared in setup_resources.h;
 * any other id, or any resource kind other than a bitmap, gives an empty Bitmap.
 */
#include "setup_helper/setup_resources.h"

#include "platform/ui/banner.h"

namespace quarnix::setup {

platform::ui::Bitmap LoadSetupResource(platform::ui::ResourceKind kind, int id) {
  if (kind != platform::ui::ResourceKind::kBitmap) return {};
  switch (id) {
    case kPasswordBanner: return platform::ui::RenderBanner("Administrator Password");
    case kMailServiceBanner: return platform::ui::RenderBanner("Mail Service");
    case kAdvancedSetupBanner: return platform::ui::RenderBanner("Advanced Setup");
    case kVirtualDirectoryBanner: return platform::ui::RenderBanner("Virtual Directories");
    default: return {};
  }
}

}  // namespace quarnix::setup
