/*
 * Exercises the attribute, status, folder, link, identity and DOS time functions on real files in
 * a TempFolder, checking both the Windows bits reported and the Unix permissions behind them. The
 * DOS time test fixes local time by setting TZ and calling tzset, then unsets TZ at the end.
 */
#include "platform/file/file_attributes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

TEST(FileAttributesTest, AttributesFollowPermissionsKindAndName) {
  quarnix::testing::TempFolder folder;
  std::string file = folder.WriteFile("plain.txt", "x");
  std::string hidden = folder.WriteFile(".hidden", "x");
  std::filesystem::create_directory(folder.Join("dir"));

  // A plain file reports archive only, a dot-file adds hidden, and a folder reports directory
  // only.
  EXPECT_EQ(GetFileAttributes(file), kFileAttributeArchive);
  EXPECT_EQ(GetFileAttributes(hidden), kFileAttributeArchive | kFileAttributeHidden);
  EXPECT_EQ(GetFileAttributes(folder.Join("dir")), kFileAttributeDirectory);
  EXPECT_EQ(GetFileAttributes(folder.Join("missing")), kInvalidFileAttributes);

  ASSERT_TRUE(SetFileAttributes(file, kFileAttributeReadOnly | kFileAttributeArchive));
  EXPECT_EQ(GetFileAttributes(file), kFileAttributeReadOnly | kFileAttributeArchive);
  auto perms = std::filesystem::status(file).permissions();
  // With read and execute bits masked out, nothing may remain: no class keeps a write bit.
  EXPECT_EQ(perms & std::filesystem::perms::all & ~std::filesystem::perms::owner_read &
                ~std::filesystem::perms::group_read & ~std::filesystem::perms::others_read &
                ~std::filesystem::perms::owner_exec & ~std::filesystem::perms::group_exec &
                ~std::filesystem::perms::others_exec,
            std::filesystem::perms::none);
  // Clearing read-only gives the owner write back, so the file reports archive alone again.
  ASSERT_TRUE(SetFileAttributes(file, kFileAttributeArchive));
  EXPECT_EQ(GetFileAttributes(file), kFileAttributeArchive);
  // A missing path fails at stat, before any mode is computed.
  EXPECT_FALSE(SetFileAttributes(folder.Join("missing"), 0));
}

// A folder's read-only flag never stops files being created in it, so it takes no write bits
// away (for root the loss would go unnoticed; for a site's own user every file inside fails).
TEST(FileAttributesTest, FoldersKeepTheirWriteBits) {
  quarnix::testing::TempFolder folder;
  std::filesystem::create_directory(folder.Join("dir"));
  const auto before = std::filesystem::status(folder.Join("dir")).permissions();
  ASSERT_TRUE(SetFileAttributes(folder.Join("dir"), kFileAttributeReadOnly | kFileAttributeDirectory));
  EXPECT_EQ(std::filesystem::status(folder.Join("dir")).permissions(), before);
  // Creating a file inside succeeds, so the folder's write bits still work for this user.
  EXPECT_NE(folder.WriteFile("dir/inside.txt", "x"), "");
  EXPECT_EQ(folder.ReadFile("dir/inside.txt"), "x");
}

TEST(FileAttributesTest, StatusAndTimes) {
  quarnix::testing::TempFolder folder;
  std::string file = folder.WriteFile("t.txt", "12345");
  ASSERT_TRUE(SetFileTime(file, 1000000000));
  FileStatus status;
  ASSERT_TRUE(GetFileStatus(file, status));
  EXPECT_EQ(status.size, 5u);
  // A whole-second time written with SetFileTime comes back unchanged.
  EXPECT_EQ(status.last_write, 1000000000);
  EXPECT_EQ(status.attributes, kFileAttributeArchive);
  EXPECT_FALSE(GetFileStatus(folder.Join("missing"), status));
}

TEST(FileAttributesTest, FoldersAndLinks) {
  quarnix::testing::TempFolder folder;
  EXPECT_TRUE(CreateFolder(folder.Join("a")));
  // The second call meets EEXIST and still succeeds because the entry is a folder.
  EXPECT_TRUE(CreateFolder(folder.Join("a")));  // exists already
  EXPECT_TRUE(FolderExists(folder.Join("a")));
  std::string file = folder.WriteFile("f", "x");
  // A file in the way also gives EEXIST, but is no folder, so the call fails.
  EXPECT_FALSE(CreateFolder(file));
  // A missing parent fails with ENOENT.
  EXPECT_FALSE(CreateFolder(folder.Join("no/parent")));
  std::filesystem::create_directory_symlink(folder.Join("a"), folder.Join("link"));
  EXPECT_TRUE(IsSymbolicLink(folder.Join("link")));
  EXPECT_FALSE(IsSymbolicLink(folder.Join("a")));
  // FolderExists follows the link to its folder.
  EXPECT_TRUE(FolderExists(folder.Join("link")));
  // A link to nothing is still there as a link.
  std::filesystem::create_symlink(folder.Join("gone"), folder.Join("dangling"));
  EXPECT_EQ(GetLinkStatus(folder.Join("dangling")), LinkStatus::kLink);
  EXPECT_EQ(GetLinkStatus(folder.Join("a")), LinkStatus::kNotLink);
  EXPECT_EQ(GetLinkStatus(folder.Join("missing")), LinkStatus::kMissing);
}

TEST(FileAttributesTest, IdentitiesTellWhetherTwoPathsNameTheSameFolder) {
  quarnix::testing::TempFolder folder;
  ASSERT_TRUE(CreateFolder(folder.Join("a")));
  ASSERT_TRUE(CreateFolder(folder.Join("b")));
  std::filesystem::create_directory_symlink(folder.Join("a"), folder.Join("link"));
  FileIdentity a, b, through_link, spelled_otherwise, own;
  ASSERT_TRUE(GetFolderIdentity(folder.Join("a"), a));
  ASSERT_TRUE(GetFolderIdentity(folder.Join("b"), b));
  ASSERT_TRUE(GetFolderIdentity(folder.Join("link"), through_link));
  // A spelling through ".." and "." reaches the same device and inode.
  ASSERT_TRUE(GetFolderIdentity(folder.Join("b/../a/."), spelled_otherwise));
  EXPECT_NE(a, b);
  EXPECT_EQ(a, through_link);
  EXPECT_EQ(a, spelled_otherwise);
  // The link itself is not what it leads to.
  EXPECT_EQ(GetLinkStatus(folder.Join("link"), &own), LinkStatus::kLink);
  // GetLinkStatus does not follow, so it reports the link's own inode.
  EXPECT_NE(own, a);
  FileIdentity none;
  // An existing regular file is not a folder, so no identity is given.
  EXPECT_FALSE(GetFolderIdentity(folder.WriteFile("f", "x"), none));
  EXPECT_FALSE(GetFolderIdentity(folder.Join("missing"), none));
}

TEST(FileAttributesTest, DosTimesAreLocalTime) {
  // With TZ set to UTC, local time equals UTC, so the expected fields can be written from the UTC
  // clock.
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    const char* name;
    std::time_t time;
    uint16_t date;
    uint16_t dos_time;
  };
  const Case cases[] = {
      // 2001-09-09 01:46:40 UTC
      {"ordinary", 1000000000, static_cast<uint16_t>(21 * 512 + 9 * 32 + 9),
       static_cast<uint16_t>(1 * 2048 + 46 * 32 + 20)},
      // 1980-01-01 00:00:00 UTC: the first DOS day
      {"epoch", 315532800, static_cast<uint16_t>(0 * 512 + 1 * 32 + 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t date = 0;
    uint16_t time = 0;
    TimeToDos(c.time, date, time);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.dos_time);
    // Both cases have an even second count, which DOS time keeps exactly; an odd second would not
    // round-trip.
    EXPECT_EQ(DosToTime(date, time), c.time);
  }
  uint16_t date = 0;
  uint16_t time = 0;
  TimeToDos(0, date, time);  // 1970 is before 1980: year field 0
  EXPECT_EQ(date >> 9, 0);
  // Berlin summer time is UTC+2, so 01:46 UTC becomes hour 3.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  TimeToDos(1000000000, date, time);
  EXPECT_EQ(time >> 11, 3);  // 03:46 in summer time
  // Unsetting TZ returns later tests to the default zone.
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quarnix::platform
