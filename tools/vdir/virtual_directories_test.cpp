/*
 * Runs both operations with a temporary folder as the installation folder. The tests check the
 * exact file text (CRLF line ends, one line per name, first-added order) and that rejected input
 * leaves no file behind.
 */
#include "tools/vdir/virtual_directories.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

namespace quarnix::tools {
namespace {

TEST(VirtualDirectories, AddReplaceAndRemoveOneLineEach) {
  testing::TempFolder folder;
  ASSERT_EQ(AddVirtualDirectory(folder.path(), "QuarnixAdmin", "/srv/quarnix/Admin"), "");
  ASSERT_EQ(AddVirtualDirectory(folder.path(), "QuarnixExamples", "/srv/quarnix/Examples"), "");
  // Differs from the first name only in case, so it replaces that line instead of adding a third.
  ASSERT_EQ(AddVirtualDirectory(folder.path(), "quarnixadmin", "/srv/quarnix/Admin"), "");
  EXPECT_EQ(folder.ReadFile("WebServer.ini"),
            "[VirtualDirectories]\r\nQuarnixAdmin=/srv/quarnix/Admin\r\n"
            "QuarnixExamples=/srv/quarnix/Examples\r\n");
  ASSERT_EQ(RemoveVirtualDirectory(folder.path(), "QuarnixAdmin"), "");
  // Removing a name that is no longer listed still returns "".
  ASSERT_EQ(RemoveVirtualDirectory(folder.path(), "QuarnixAdmin"), "");
  EXPECT_EQ(folder.ReadFile("WebServer.ini"),
            "[VirtualDirectories]\r\nQuarnixExamples=/srv/quarnix/Examples\r\n");
}

TEST(VirtualDirectories, BadInputChangesNothing) {
  testing::TempFolder folder;
  EXPECT_NE(AddVirtualDirectory(folder.path(), "a/b", "/srv"), "");
  EXPECT_NE(AddVirtualDirectory(folder.path(), "Admin", "relative/folder"), "");
  // The check that the installation folder exists runs after the name and folder checks pass.
  EXPECT_NE(AddVirtualDirectory(folder.Join("missing"), "Admin", "/srv"), "");
  EXPECT_EQ(folder.ReadFile("WebServer.ini"), "");
  EXPECT_EQ(RemoveVirtualDirectory(folder.path(), "Admin"), "");  // nothing listed, no file made
  EXPECT_EQ(folder.ReadFile("WebServer.ini"), "");
}

}  // namespace
}  // namespace quarnix::tools
