/*
 * Checks VersionOf and FileVersion equality on files written, rewritten and renamed in a temporary
 * folder, then checks ChangedWellBefore against the clock right after a write.
 */
#include "platform/file_system/file_version.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

TEST(FileVersionTest, TellsAFileReplacedOrRewrittenFromTheOneLookedAtBefore) {
  testing::TempFolder folder;
  const std::string path = folder.WriteFile("a.ini", "[Sites]\n");
  FileVersion first;
  ASSERT_EQ(VersionOf(path, &first), 0);
  FileVersion again;
  ASSERT_EQ(VersionOf(path, &again), 0);
  // Two looks with nothing done in between must give equal versions.
  EXPECT_EQ(again, first);

  folder.WriteFile("a.ini", "[Sites]\nDefault=/srv\n");  // rewritten in place, longer
  FileVersion rewritten;
  ASSERT_EQ(VersionOf(path, &rewritten), 0);
  // The rewrite makes the file longer, so the size differs even when both writes fall within one
  // tick of the file system's clock.
  EXPECT_FALSE(rewritten == first);

  // Replaced by another file of the same size: another inode, whatever the times say.
  const std::string other = folder.WriteFile("b.ini", "[Sites]\nDefault=/www\n");
  // rename swaps in another inode at the same path, so the versions differ whatever the sizes and
  // times are.
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  FileVersion replaced;
  ASSERT_EQ(VersionOf(path, &replaced), 0);
  EXPECT_FALSE(replaced == rewritten);

  FileVersion missing;
  // A path with nothing behind it reports ENOENT, not a version.
  EXPECT_EQ(VersionOf(folder.Join("none.ini"), &missing), ENOENT);
}

TEST(FileVersionTest, AFileJustChangedHasNotSettled) {
  testing::TempFolder folder;
  FileVersion version;
  ASSERT_EQ(VersionOf(folder.WriteFile("a.ini", "x"), &version), 0);
  // The clock is read only after the write, so the file's last change lies less than a second
  // before now.
  const system_clock::time_point now = system_clock::now();
  EXPECT_FALSE(ChangedWellBefore(version, now));
  // Two seconds on is past the one-second margin, so the same version counts as settled.
  EXPECT_TRUE(ChangedWellBefore(version, now + seconds(2)));
}

}  // namespace
}  // namespace quarnix::platform
