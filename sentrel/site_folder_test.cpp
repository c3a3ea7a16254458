#include "sentrel/site_folder.h"

#include <gtest/gtest.h>

namespace quarnix::sentrel {
namespace {

TEST(FolderOwns, ComparesExactlyAtFolderBoundaries) {
  struct Case {
    const char* name;
    const char* folder;
    const char* path;
    bool owns;
  };
  const Case cases[] = {
      {"the folder itself", "/srv/sites/shop", "/srv/sites/shop", true},
      {"a file below it", "/srv/sites/shop", "/srv/sites/shop/a.zip", true},
      {"a deeper file", "/srv/sites/shop", "/srv/sites/shop/x/y/a.zip", true},
      {"sibling sharing the name's start", "/srv/sites/shop", "/srv/sites/shop2/a.zip", false},
      {"letter case differs", "/srv/sites/shop", "/srv/sites/SHOP/a.zip", false},
      {"folder in other case", "/srv/sites/SHOP", "/srv/sites/shop/a.zip", false},
      {"parent folder", "/srv/sites/shop", "/srv/sites", false},
      {"trailing slash on folder", "/srv/sites/shop/", "/srv/sites/shop/a.zip", true},
      {"trailing slash still needs a boundary", "/srv/sites/shop/", "/srv/sites/shop2", false},
      {"trailing slash, folder itself", "/srv/sites/shop/", "/srv/sites/shop", true},
      {"root owns every absolute path", "/", "/etc/passwd", true},
      {"empty folder owns nothing", "", "/srv/sites/shop/a.zip", false},
      {"relative folder owns nothing", "srv/sites/shop", "srv/sites/shop/a.zip", false},
      {"relative path has no owner", "/", "a.zip", false},
      {"empty path has no owner", "/", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderOwns(c.folder, c.path), c.owns) << c.name;
  }
}

TEST(ClimbsUp, FindsDotDotAfterAnySlash) {
  EXPECT_TRUE(ClimbsUp("/srv/sites/shop/../other"));
  EXPECT_TRUE(ClimbsUp("/srv/sites/shop/.."));
  EXPECT_TRUE(ClimbsUp("/srv/sites/shop/..hidden"));
  EXPECT_FALSE(ClimbsUp("/srv/sites/shop/a..zip"));
  EXPECT_FALSE(ClimbsUp("../a.zip"));  // relative: refused by the absolute rule instead
}

}  // namespace
}  // namespace quarnix::sentrel
