/*
 * Tests FindOwningSite against one fixed list of Path lines built to cover each rule. These
 * include lines without "=", empty and relative folders, blanks, a trailing slash, a broad folder
 * listed late, duplicate names, and a second "=" in a line. A separate test runs the lookup over
 * 10000 lines.
 */
#include "sentrel/site_lookup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarnix::sentrel {
namespace {

TEST(FindOwningSite, TakesTheFirstLineWhoseFolderOwnsThePage) {
  // "root-owner-later" holds all of /srv, so it catches any page under /srv that no earlier line
  // owns. The second shop line comes after the first and is never reached for pages inside
  // /srv/sites/shop.
  const std::vector<std::string> lines = {
      "no equals sign here",
      "empty=",
      "relative=srv/sites",
      " shop = /srv/sites/shop ",
      "shop2=/srv/sites/shop2/",
      "root-owner-later=/srv",
      "shop=/srv/sites/duplicate",
      "a=b=/opt/odd",
  };
  struct Case {
    const char* name;
    const char* page;
    const char* site;  // nullptr: no site
    const char* folder;
  };
  // Expected owners follow from file order. shop3 and the upper-case SHOP fall through to /srv,
  // because the folder test respects letter case. /opt/odd finds no owner, since its line's folder
  // is the relative "b=/opt/odd". The page that climbs out is refused before any line is tried.
  const Case cases[] = {
      {"page in the site, names trimmed", "/srv/sites/shop/tools/p.asp", "shop", "/srv/sites/shop"},
      {"sibling folder belongs to its own site", "/srv/sites/shop2/p.asp", "shop2",
       "/srv/sites/shop2/"},
      {"unregistered sibling is not the shop's", "/srv/sites/shop3/p.asp", "root-owner-later",
       "/srv"},
      {"letter case of the page differs", "/srv/sites/SHOP/p.asp", "root-owner-later", "/srv"},
      {"value split at the first equals sign", "/opt/odd/x.asp", nullptr, nullptr},
      {"outside every folder", "/home/other/p.asp", nullptr, nullptr},
      {"empty page path", "", nullptr, nullptr},
      {"relative page path", "srv/sites/shop/p.asp", nullptr, nullptr},
      {"page path climbing out", "/srv/sites/shop/../../etc/p.asp", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<Site> site = FindOwningSite(lines, c.page);
    if (c.site == nullptr) {
      EXPECT_FALSE(site.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(site.has_value()) << c.name;
    EXPECT_EQ(site->name, c.site) << c.name;
    EXPECT_EQ(site->folder, c.folder) << c.name;
  }
}

// The second call passes an empty list, which simply finds no owner.
TEST(FindOwningSite, EmptyOrRelativeFoldersNeverOwnAPage) {
  // Under a pure text prefix rule "empty=" would own every page on the host.
  EXPECT_FALSE(FindOwningSite({"empty=", "blank=   ", "rel=."}, "/srv/sites/shop/p.asp"));
  EXPECT_FALSE(FindOwningSite({}, "/srv/sites/shop/p.asp"));
}

// site10000 is refused even though "site1000" begins its name, so the folder test matches whole
// path parts rather than text prefixes.
TEST(FindOwningSite, FindsTheLastOfManySites) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10000; ++i) {
    lines.push_back("site" + std::to_string(i) + "=/srv/sites/site" + std::to_string(i));
  }
  std::optional<Site> site = FindOwningSite(lines, "/srv/sites/site9999/index.asp");
  ASSERT_TRUE(site.has_value());
  EXPECT_EQ(site->name, "site9999");
  EXPECT_FALSE(FindOwningSite(lines, "/srv/sites/site10000/index.asp").has_value());
}

}  // namespace
}  // namespace quarnix::sentrel
