/*
 * Checks two things. IdentityOf tells a file rewritten in place, or renamed over, from the one
 * seen before, and reports a missing file as ENOENT. ChangedWellBefore refuses a file changed a
 * moment ago.
 */
#include "platform/file_system/file_identity.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

TEST(FileIdentityTest, TellsAFileReplacedOrRewrittenFromTheOneLookedAtBefore) {
  testing::TempFolder folder;
  const std::string path = folder.WriteFile("a.ini", "[Sites]\n");
  FileIdentity first;
  ASSERT_EQ(IdentityOf(path, &first), 0);
  FileIdentity again;
  ASSERT_EQ(IdentityOf(path, &again), 0);
  EXPECT_EQ(again, first);

  folder.WriteFile("a.ini", "[Sites]\nDefault=/srv\n");  // rewritten in place, longer
  FileIdentity rewritten;
  ASSERT_EQ(IdentityOf(path, &rewritten), 0);
  EXPECT_FALSE(rewritten == first);

  // Replaced by another file of the same size: another inode, whatever the times say.
  const std::string other = folder.WriteFile("b.ini", "[Sites]\nDefault=/www\n");
  // rename puts b.ini's inode at a.ini's path, and both contents are 21 bytes, so only the inode
  // can tell them apart.
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  FileIdentity replaced;
  ASSERT_EQ(IdentityOf(path, &replaced), 0);
  EXPECT_FALSE(replaced == rewritten);

  FileIdentity missing;
  // IdentityOf returns an errno value, not a Windows code: 0 on success, ENOENT here.
  EXPECT_EQ(IdentityOf(folder.Join("none.ini"), &missing), ENOENT);
}

TEST(FileIdentityTest, AFileJustChangedHasNotSettled) {
  testing::TempFolder folder;
  FileIdentity identity;
  ASSERT_EQ(IdentityOf(folder.WriteFile("a.ini", "x"), &identity), 0);
  const system_clock::time_point now = system_clock::now();
  // At the instant of the change the file has not settled; two seconds later it has, so the
  // threshold lies within those two seconds.
  EXPECT_FALSE(ChangedWellBefore(identity, now));
  EXPECT_TRUE(ChangedWellBefore(identity, now + seconds(2)));
}

}  // namespace
}  // namespace quarnix::platform
