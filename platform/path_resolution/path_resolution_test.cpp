/*
 * Tests ResolveExistingPrefix against a real temporary tree holding absolute, relative, chained,
 * dangling and looping symbolic links. The fixture rebuilds the tree before each test. Expected
 * results are written relative to the canonical root, so they match whatever the temporary
 * folder's own location resolves to. A separate test without the fixture checks that the root, and
 * a ".." above it, resolve to "/".
 */
#include "platform/path_resolution/path_resolution.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

namespace fs = std::filesystem;

// root/site/sub/file.txt, root/outside/secret.txt and links between them.
class ResolveExistingPrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteFile("site/sub/file.txt", "x");
    folder_.WriteFile("outside/secret.txt", "x");
    // The folder is canonicalised first so that every expected result starts with the text used to
    // build the links, even when the temporary folder itself lies behind a link.
    root_ = fs::canonical(folder_.path()).string();
    fs::create_directory_symlink(root_ + "/outside", root_ + "/site/out_absolute");
    // A relative target is read from the link's own folder, so "../outside" from root/site reaches
    // root/outside.
    fs::create_directory_symlink("../outside", root_ + "/site/out_relative");
    // Nothing exists at this target, which lets a case check that a dangling link still names the
    // place a create through it would reach.
    fs::create_symlink(root_ + "/outside/not_yet.txt", root_ + "/site/dangling");
    fs::create_directory_symlink("sub", root_ + "/site/inside");
    // hop1 leads to hop2, then out_relative, then ../outside: three relative links followed in a
    // row.
    fs::create_directory_symlink("hop2", root_ + "/site/hop1");
    fs::create_directory_symlink("out_relative", root_ + "/site/hop2");
    // These two point at each other, so any path through them keeps redirecting until the link
    // limit makes it fail.
    fs::create_symlink("loop_b", root_ + "/site/loop_a");
    fs::create_symlink("loop_a", root_ + "/site/loop_b");
  }

  quarnix::testing::TempFolder folder_;
  std::string root_;
};

TEST_F(ResolveExistingPrefixTest, FollowsWhatExistsAndAppendsTheRest) {
  struct Case {
    const char* name;
    std::string path;      // below root_
    std::string expected;  // below root_
  };
  // The last case shows that ".." climbs from where a link led, not from the link's own text:
  // out_absolute/.. is the root, not site.
  const Case cases[] = {
      {"plain file", "/site/sub/file.txt", "/site/sub/file.txt"},
      {"folder with trailing slash", "/site/sub/", "/site/sub"},
      {"doubled and dot components", "//site/./sub//file.txt", "/site/sub/file.txt"},
      {"missing tail appended", "/site/new/deeper/a.zip", "/site/new/deeper/a.zip"},
      {"absolute link leaves", "/site/out_absolute/secret.txt", "/outside/secret.txt"},
      {"relative link leaves", "/site/out_relative/x.zip", "/outside/x.zip"},
      {"dangling link names its target", "/site/dangling", "/outside/not_yet.txt"},
      {"link that stays inside", "/site/inside/file.txt", "/site/sub/file.txt"},
      {"chain of links", "/site/hop1/secret.txt", "/outside/secret.txt"},
      {"dot-dot after a real folder", "/site/sub/../sub/file.txt", "/site/sub/file.txt"},
      {"dot-dot after a link climbs from its target", "/site/out_absolute/../site",
       "/site"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> resolved = ResolveExistingPrefix(root_ + c.path);
    ASSERT_TRUE(resolved.has_value()) << c.name;
    EXPECT_EQ(*resolved, root_ + c.expected) << c.name;
  }
}

TEST_F(ResolveExistingPrefixTest, RefusesWhatItCannotDetermine) {
  EXPECT_FALSE(ResolveExistingPrefix("").has_value());
  EXPECT_FALSE(ResolveExistingPrefix("site/sub").has_value());
  // This fails on the link count, not on absence: loop_a and loop_b never reach a real file.
  EXPECT_FALSE(ResolveExistingPrefix(root_ + "/site/loop_a/x").has_value());
  EXPECT_FALSE(ResolveExistingPrefix(root_ + "/site/sub" + std::string(1, '\0') + "/x").has_value());
  // A component longer than any file name can be is not simply "absent".
  EXPECT_FALSE(ResolveExistingPrefix(root_ + "/site/" + std::string(300, 'a')).has_value());
}

TEST(ResolveExistingPrefix, RootStaysRoot) {
  EXPECT_EQ(ResolveExistingPrefix("/"), "/");
  // A ".." at the root has nothing to remove, so the result stays "/".
  EXPECT_EQ(ResolveExistingPrefix("/.."), "/");
  EXPECT_EQ(ResolveExistingPrefix("///"), "/");
}

}  // namespace
}  // namespace quarnix::platform
