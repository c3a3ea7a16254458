/*
 * Tests the text-only path helpers: normalization of absolute and relative physical paths, and
 * mapping of script paths against the root "/srv/www" with "/srv/www/shop" as the current folder.
 * None of these paths need exist on disk.
 */
#include "script_host/virtual_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace quarnix::script_host {
namespace {

TEST(VirtualPathsTest, PhysicalPathsAreMadeAbsoluteAndNormal) {
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/srv/www/a.asp", "/srv/www/a.asp"},
      {"/srv//www/./a.asp", "/srv/www/a.asp"},
      {"/srv/www/sub/../a.asp", "/srv/www/a.asp"},
      {"/srv/www/", "/srv/www"},
      {"/srv/www/..", "/srv"},
      {"/../../etc/passwd", "/etc/passwd"},  // never above "/"
      {"/a/b/../../..", "/"},
      {"/", "/"},
      {"/srv/www/..a/.b", "/srv/www/..a/.b"},  // names that only start with dots
  };
  for (const auto& c : cases) EXPECT_EQ(NormalPhysicalPath(c.path), c.normal) << c.path;

  char current[4096];
  ASSERT_NE(getcwd(current, sizeof current), nullptr);
  // Compares against the normalized explicit form, so the expectation does not depend on how the
  // current folder itself is written.
  EXPECT_EQ(NormalPhysicalPath("x/../y.asp"), NormalPhysicalPath(std::string(current) + "/y.asp"));
}

TEST(VirtualPathsTest, MappedPathsNeverLeaveTheRoot) {
  const struct {
    const char* path;
    std::optional<std::string> mapped;
  } cases[] = {
      {"a.zip", "/srv/www/shop/a.zip"},
      {"/img/b.png", "/srv/www/img/b.png"},
      {"\\img\\b.png", "/srv/www/img/b.png"},
      {"../a.zip", "/srv/www/a.zip"},
      {"../../a.zip", std::nullopt},
      {"/../www/a.zip", "/srv/www/a.zip"},  // out and back in: the result is what counts
      {"/..", std::nullopt},
      {"/", "/srv/www"},
  };
  for (const auto& c : cases) {
    // The cases cover both separators, and ".." is judged on the final path: "../../a.zip" from
    // the shop folder ends at "/srv/a.zip", which is outside the root.
    EXPECT_EQ(MapVirtualPath("/srv/www", "/srv/www/shop", c.path), c.mapped) << c.path;
  }
}

}  // namespace
}  // namespace quarnix::script_host
