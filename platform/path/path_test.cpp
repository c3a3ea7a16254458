/*
 * Table-driven tests pin down the path helpers on edge texts: roots made of slashes, empty and
 * relative paths, repeated slashes, and "." and ".." treated as ordinary names. Each failure
 * message quotes its input, so an empty string shows up as "" in the output. One test checks that
 * ParentFolder and LastComponent undo each other through JoinPath.
 */
#include "platform/path/path.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

// One row per input, with the expected result of each of the three splitting functions.
struct SplitCase {
  const char* path;
  const char* without_trailing;
  const char* parent;
  const char* last;
};

TEST(PathTest, SplitsEveryPathByTheOneRule) {
  // "//a" and "/a//b" show that inner repeated slashes survive WithoutTrailingSlashes, while the
  // parent loses those that end it. For "//a", the prefix "//" is trimmed to "/".
  const SplitCase cases[] = {
      {"", "", "", ""},
      {"/", "/", "", ""},
      {"///", "/", "", ""},
      {"a", "a", "", "a"},
      {"a/", "a", "", "a"},
      {"/a", "/a", "/", "a"},
      {"//a", "//a", "/", "a"},
      {"/a/", "/a", "/", "a"},
      {"/a/b", "/a/b", "/a", "b"},
      {"/a/b//", "/a/b", "/a", "b"},
      {"/a//b", "/a//b", "/a", "b"},
      {"a/b", "a/b", "a", "b"},
      {"/srv/sites/shop/..", "/srv/sites/shop/..", "/srv/sites/shop", ".."},
      {"/a/.", "/a/.", "/a", "."},
      {"/a/.hidden", "/a/.hidden", "/a", ".hidden"},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(WithoutTrailingSlashes(c.path), c.without_trailing) << '"' << c.path << '"';
    EXPECT_EQ(ParentFolder(c.path), c.parent) << '"' << c.path << '"';
    EXPECT_EQ(LastComponent(c.path), c.last) << '"' << c.path << '"';
  }
}

struct JoinCase {
  const char* folder;
  const char* name;
  const char* joined;
};

// A folder of slashes only counts as the root, so "//" gives one leading slash. The name is never
// trimmed or checked, so "sub/a.zip" and "*.*" pass through as given.
TEST(PathTest, JoinsWithExactlyOneSlash) {
  const JoinCase cases[] = {
      {"/srv/site", "a.zip", "/srv/site/a.zip"},
      {"/srv/site/", "a.zip", "/srv/site/a.zip"},
      {"/srv/site//", "sub/a.zip", "/srv/site/sub/a.zip"},
      {"/", "a.zip", "/a.zip"},
      {"//", "a.zip", "/a.zip"},
      {"", "a.zip", "a.zip"},
      {"folder", "*.*", "folder/*.*"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << '"' << c.folder << "\" + \"" << c.name << '"';
  }
}

TEST(PathTest, JoiningTheLastComponentOntoTheParentGivesThePathBack) {
  // Only paths without trailing or doubled slashes come back unchanged. "/a/" would return as
  // "/a", and "/a//b" as "/a/b".
  for (const char* path : {"/a", "/a/b", "a/b", "/srv/sites/shop/a.zip"}) {
    EXPECT_EQ(JoinPath(ParentFolder(path), LastComponent(path)), path) << path;
  }
}

TEST(PathTest, TellsAPathAlreadyInNormalForm) {
  // Names that merely contain dots, such as ".b", "..c", "b.." or "...", are ordinary components
  // and stay normal.
  for (const char* path : {"/", "/a", "/srv/site/a.zip", "/a/.b/..c/b..", "/a/..."}) {
    EXPECT_TRUE(IsNormalAbsolutePath(path)) << path;
  }
  // Each rejected text breaks one rule: it is relative, has a trailing slash, has an empty
  // component, or has a "." or ".." component at the start, middle or end.
  for (const char* path : {"", "a", "a/b", "/a/", "//a", "/a//b", "/./a", "/a/.", "/a/../b",
                           "/a/..", "/.."}) {
    EXPECT_FALSE(IsNormalAbsolutePath(path)) << path;
  }
}

TEST(PathTest, TellsWhetherAPathLiesInAFolder) {
  struct Case {
    const char* name;
    const char* folder;
    const char* path;
    bool inside;
  };
  // The rows list the folder before the path, the opposite of PathLiesInside's parameter order,
  // and the call below swaps them back.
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
      {"root holds every absolute path", "/", "/etc/passwd", true},
      {"root of slashes only", "///", "/etc/passwd", true},
      {"empty folder holds nothing", "", "/srv/sites/shop/a.zip", false},
      {"relative folder holds nothing", "srv/sites/shop", "srv/sites/shop/a.zip", false},
      {"relative path lies nowhere", "/", "a.zip", false},
      {"empty path lies nowhere", "/", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathLiesInside(c.path, c.folder), c.inside) << c.name;
  }
}

}  // namespace
}  // namespace quarnix::platform
