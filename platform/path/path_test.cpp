#include "platform/path/path.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

struct SplitCase {
  const char* path;
  const char* without_trailing;
  const char* parent;
  const char* last;
};

TEST(PathTest, SplitsEveryPathByTheOneRule) {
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
  for (const char* path : {"/a", "/a/b", "a/b", "/srv/sites/shop/a.zip"}) {
    EXPECT_EQ(JoinPath(ParentFolder(path), LastComponent(path)), path) << path;
  }
}

TEST(PathTest, TellsAPathAlreadyInNormalForm) {
  for (const char* path : {"/", "/a", "/srv/site/a.zip", "/a/.b/..c/b..", "/a/..."}) {
    EXPECT_TRUE(IsNormalAbsolutePath(path)) << path;
  }
  for (const char* path : {"", "a", "a/b", "/a/", "//a", "/a//b", "/./a", "/a/.", "/a/../b",
                           "/a/..", "/.."}) {
    EXPECT_FALSE(IsNormalAbsolutePath(path)) << path;
  }
}

}  // namespace
}  // namespace quarnix::platform
