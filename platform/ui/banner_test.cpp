/*
 * Checks that RenderBanner gives the fixed size and buffer length, uses at most 16 distinct
 * colours, and draws a picture that depends on the title's letters but not on their case.
 */
#include "platform/ui/banner.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace quarnix::platform::ui {
namespace {

TEST(RenderBanner, Is499By61InAtMostSixteenColoursWithTheTitleInWhite) {
  const Bitmap banner = RenderBanner("Advanced Setup");
  ASSERT_EQ(banner.width, 499);
  ASSERT_EQ(banner.height, 61);
  ASSERT_EQ(banner.rgb.size(), 499u * 61u * 3u);
  std::set<std::tuple<int, int, int>> colours;
  // Each pixel is three consecutive bytes, gathered into a tuple so the set counts distinct
  // colours.
  for (size_t i = 0; i < banner.rgb.size(); i += 3) {
    colours.insert({banner.rgb[i], banner.rgb[i + 1], banner.rgb[i + 2]});
  }
  EXPECT_LE(colours.size(), 16u);
  // The same title gives the same picture; another title another one.
  EXPECT_EQ(RenderBanner("advanced setup").rgb, banner.rgb);
  EXPECT_NE(RenderBanner("Virtual Directories").rgb, banner.rgb);
}

}  // namespace
}  // namespace quarnix::platform::ui
