#include "platform/file_system/confined_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/errors/error_codes.h"
#include "platform/file_system/file_system.h"
#include "platform/testing/folder_flipper.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

namespace fs = std::filesystem;

// Two sites side by side; the customer of "site" has planted links of every kind in it.
class ConfinedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.WriteFile("site/a.txt", "site a");
    root_.WriteFile("site/sub/b.txt", "site b");
    root_.WriteFile("other/secret.txt", "victim");
    fs::create_directory_symlink("sub", root_.Join("site/inner_link"));
    fs::create_directory_symlink("../other", root_.Join("site/out_link"));
    fs::create_symlink("../other/secret.txt", root_.Join("site/out_file_link"));
    fs::create_directory_symlink(root_.Join("site/sub"), root_.Join("site/absolute_link"));
    fs::create_symlink("../other/new.txt", root_.Join("site/dangling_out_link"));
    fs::create_directory_symlink("site", root_.Join("alias"));
    ASSERT_EQ(site_.Open(root_.Join("site")), kErrorSuccess);
  }
  std::string Path(const char* relative) const { return root_.Join(relative); }
  bool OtherHolds(const char* name) const { return fs::exists(root_.Join("other") + "/" + name); }

  quarnix::testing::TempFolder root_;
  ConfinedFolder site_;
};

TEST_F(ConfinedFolderTest, ReadsOnlyWhatLiesBeneathTheFolder) {
  struct Case {
    const char* name;
    const char* path;  // below the test's root
    int code;
    const char* content;
  };
  const Case cases[] = {
      {"a file", "site/a.txt", kErrorSuccess, "site a"},
      {"a deeper file", "site/sub/b.txt", kErrorSuccess, "site b"},
      {"a link that stays beneath", "site/inner_link/b.txt", kErrorSuccess, "site b"},
      {"a dot-dot that stays beneath", "site/sub/../a.txt", kErrorSuccess, "site a"},
      {"a missing file", "site/missing.txt", kErrorFileNotFound, ""},
      {"a dot-dot that climbs out", "site/../other/secret.txt", kErrorAccessDenied, ""},
      {"a folder link out", "site/out_link/secret.txt", kErrorAccessDenied, ""},
      {"a file link out", "site/out_file_link", kErrorAccessDenied, ""},
      {"an absolute link, even to inside", "site/absolute_link/b.txt", kErrorAccessDenied, ""},
      {"another folder's text", "other/secret.txt", kErrorAccessDenied, ""},
      {"a sibling sharing the name's start", "site2/a.txt", kErrorAccessDenied, ""},
  };
  for (const Case& c : cases) {
    std::string content;
    EXPECT_EQ(site_.ReadFile(Path(c.path), &content), c.code) << c.name;
    EXPECT_EQ(content, c.content) << c.name;
  }
}

// Where the kernel has no openat2 the walk follows no link and no "..": what the kernel would
// let through beneath the folder is refused too, and nothing outside is ever reached.
TEST_F(ConfinedFolderTest, WithoutOpenat2NoLinkIsFollowed) {
  struct Case {
    const char* name;
    const char* relative;  // below the site's folder
    int flags;
    int error;  // 0: opens
  };
  const Case cases[] = {
      {"a file", "a.txt", O_RDONLY, 0},
      {"a deeper file", "sub/b.txt", O_RDONLY, 0},
      {"the folder itself", ".", O_PATH | O_DIRECTORY, 0},
      {"doubled slashes", "sub//b.txt", O_RDONLY, 0},
      {"a missing file", "missing.txt", O_RDONLY, ENOENT},
      {"a file as a folder", "a.txt/b.txt", O_RDONLY, ENOTDIR},
      {"a link that stays beneath", "inner_link/b.txt", O_RDONLY, EACCES},
      {"a dot-dot that stays beneath", "sub/../a.txt", O_RDONLY, EACCES},
      {"a dot-dot that climbs out", "../other/secret.txt", O_RDONLY, EACCES},
      {"a folder link out", "out_link/secret.txt", O_RDONLY, EACCES},
      {"a file link out", "out_file_link", O_RDONLY, EACCES},
      {"a file link out, opened as a path", "out_file_link", O_PATH, EACCES},
      {"a link out, created through", "dangling_out_link", O_WRONLY | O_CREAT, EACCES},
  };
  const int folder = ::open(Path("site").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (const Case& c : cases) {
    errno = 0;
    const int fd = OpenBeneathWithoutLinks(folder, c.relative, c.flags, 0644);
    EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.name;
    if (fd >= 0) ::close(fd);
  }
  ::close(folder);
  EXPECT_FALSE(OtherHolds("new.txt"));
}

TEST_F(ConfinedFolderTest, TakesTheFolderAsGivenOrAsFound) {
  ConfinedFolder through_alias;
  ASSERT_EQ(through_alias.Open(Path("alias/")), kErrorSuccess);
  EXPECT_EQ(through_alias.path(), Path("alias"));
  std::string content;
  EXPECT_EQ(through_alias.ReadFile(Path("alias/a.txt"), &content), kErrorSuccess);
  EXPECT_EQ(through_alias.ReadFile(Path("site/sub/b.txt"), &content), kErrorSuccess);
  EXPECT_EQ(content, "site b");
  EXPECT_EQ(through_alias.Below(Path("alias")), ".");
  EXPECT_EQ(through_alias.Below(Path("other/secret.txt")), std::nullopt);
  // Spelled through yet another name of the folder, or through a name of the folder beside.
  fs::create_directory_symlink("site", Path("second_alias"));
  fs::create_directory_symlink("other", Path("other_alias"));
  EXPECT_EQ(site_.ReadFile(Path("second_alias/sub/b.txt"), &content), kErrorSuccess);
  EXPECT_EQ(content, "site b");
  EXPECT_EQ(site_.ReadFile(Path("other_alias/secret.txt"), &content), kErrorAccessDenied);
  EXPECT_EQ(site_.ReadFile(Path("second_alias/out_link/secret.txt"), &content), kErrorAccessDenied);

  ConfinedFolder missing;
  EXPECT_EQ(missing.Open(Path("nowhere")), kErrorPathNotFound);
  EXPECT_EQ(missing.Open("relative/site"), kErrorPathNotFound);
  EXPECT_FALSE(missing.IsOpen());
}

// Every path-level call of the platform under a scope: what leads out fails and leaves the
// other folder as it was; the same call beneath the folder works.
TEST_F(ConfinedFolderTest, ConfinesThePlatformsPathCallsWhileAScopeStands) {
  struct Case {
    const char* name;
    std::function<int(const std::string& folder)> call;  // on a folder below the root
    const char* left_in_other;  // what an escape would have made there
  };
  const Case cases[] = {
      {"ReplaceFile", [](const std::string& f) { return ReplaceFile(f + "/new.txt", "x"); },
       "new.txt"},
      {"CreateFolder", [](const std::string& f) { return CreateFolder(f + "/made"); }, "made"},
      {"CreateFolders", [](const std::string& f) { return CreateFolders(f + "/deep/er"); }, "deep"},
      {"MovePath in", [this](const std::string& f) { return MovePath(Path("site/a.txt"), f + "/moved"); },
       "moved"},
      {"RemoveFile", [](const std::string& f) { return RemoveFile(f + "/secret.txt"); }, nullptr},
  };
  for (const Case& c : cases) {
    {
      ConfinementScope scope(&site_);
      EXPECT_NE(c.call(Path("site/out_link")), kErrorSuccess) << c.name;
      EXPECT_NE(c.call(Path("site/../other")), kErrorSuccess) << c.name;
    }
    EXPECT_TRUE(fs::exists(Path("other/secret.txt"))) << c.name;
    if (c.left_in_other != nullptr) {
      EXPECT_FALSE(OtherHolds(c.left_in_other)) << c.name;
    }
  }
  ConfinementScope scope(&site_);
  // The link is replaced, not followed.
  EXPECT_EQ(ReplaceFile(Path("site/dangling_out_link"), "x"), kErrorSuccess);
  EXPECT_FALSE(OtherHolds("new.txt"));
  EXPECT_EQ(ReplaceFile(Path("site/inner_link/c.txt"), "c"), kErrorSuccess);
  EXPECT_EQ(CreateFolders(Path("site/x/y")), kErrorSuccess);
  EXPECT_EQ(MovePath(Path("site/a.txt"), Path("site/x/y/a.txt")), kErrorSuccess);
  std::vector<FoundFile> found;
  EXPECT_EQ(FindFiles(Path("site/x/y/*.txt"), &found), kErrorSuccess);
  EXPECT_EQ(FindFiles(Path("site/out_link/*.*"), &found), kErrorAccessDenied);
  EXPECT_TRUE(IsFolder(Path("site")));
  EXPECT_FALSE(IsFolder(Path("other")));
  std::string content;
  EXPECT_EQ(site_.ReadFile(Path("site/sub/c.txt"), &content), kErrorSuccess);
  EXPECT_EQ(content, "c");
}

// A folder of the site swapped for a link to the other site, over and over, while files are
// written into it and read from it: nothing ever lands in the other site or comes from it.
TEST_F(ConfinedFolderTest, NothingCrossesWhileAFolderIsSwappedForALink) {
  root_.WriteFile("site/flip/mine.txt", "mine");
  root_.WriteFile("other/mine.txt", "victim");
  quarnix::testing::FolderFlipper flipper(Path("site/flip"), "../other");
  ConfinementScope scope(&site_);
  for (int i = 0; i < 2000 && flipper.swaps() < 10000; ++i) {
    ReplaceFile(Path("site/flip/new.txt"), "written");
    CreateFolder(Path("site/flip/made"));
    std::string content;
    if (ReadFileBytes(Path("site/flip/mine.txt"), &content) == kErrorSuccess) {
      ASSERT_EQ(content, "mine") << "read the other site's file";
    }
  }
  flipper.Stop();
  EXPECT_GT(flipper.swaps(), 0);
  EXPECT_FALSE(OtherHolds("new.txt"));
  EXPECT_FALSE(OtherHolds("made"));
  EXPECT_EQ(root_.ReadFile("other/mine.txt"), "victim");
}

}  // namespace
}  // namespace quarnix::platform
