#include "sentrel/site_folder.h"

#include <gtest/gtest.h>

namespace quarnix::sentrel {
namespace {

TEST(ClimbsUp, FindsDotDotAfterAnySlash) {
  EXPECT_TRUE(ClimbsUp("/srv/sites/shop/../other"));
  EXPECT_TRUE(ClimbsUp("/srv/sites/shop/.."));
  EXPECT_TRUE(ClimbsUp("/srv/sites/shop/..hidden"));
  EXPECT_FALSE(ClimbsUp("/srv/sites/shop/a..zip"));
  EXPECT_FALSE(ClimbsUp("../a.zip"));  // relative: refused by the absolute rule instead
}

}  // namespace
}  // namespace quarnix::sentrel
