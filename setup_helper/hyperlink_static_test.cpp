/*
 * Tests HyperlinkStatic's failure-reason table, how Attach chooses between text and address, and
 * opening through small shell programs placed on PATH. The LinkOpening fixture puts a temporary
 * bin folder first on PATH, writes scripts there that record what they were given into a file, and
 * puts PATH back in its destructor. A started program runs on its own, so each opening test polls
 * for that file rather than reading it at once. The registered ".htm" way is set up by writing
 * HKEY_CLASSES_ROOT values through RegistryStore while the fixture's TestRegistry exists.
 */
#include "setup_helper/hyperlink_static.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"
#include "shared/registry_store.h"

namespace quarnix::setup {
namespace {

TEST(HyperlinkStatic, FailureReasons) {
  struct Case {
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {26, "A sharing violation occurred. "},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {33, "Unknown Error (33) occurred."},
      {-7, "Unknown Error (-7) occurred."},
  };
  // Codes 0, 2, 26, 31 and 32 have fixed texts; any other code, such as 33 or -7, gives "Unknown
  // Error (n) occurred." with the number written in.
  for (const Case& c : cases) EXPECT_EQ(HyperlinkStatic::FailureReason(c.code), c.reason);
}

TEST(HyperlinkStatic, AttachTakesTheTextOrTheAddress) {
  HyperlinkStatic link;
  EXPECT_EQ(link.Attach("Panel", ""), "Panel");
  EXPECT_EQ(link.address(), "Panel");
  // An empty window text shows the address, so the address is what Attach returns.
  EXPECT_EQ(link.Attach("", "/doc.htm"), "/doc.htm");
  // When both are given, the text is shown and the address is kept apart from it.
  EXPECT_EQ(link.Attach("Panel", "/doc.htm"), "Panel");
  EXPECT_EQ(link.address(), "/doc.htm");
}

// Opening runs xdg-open from PATH: a stand-in that records its argument and exits as told.
class LinkOpening : public ::testing::Test {
 protected:
  // PATH is saved here so the destructor can restore it after the constructor changes it.
  LinkOpening() : old_path_(getenv("PATH")) {
    // The bin folder comes first, so its xdg-open is found before any in /usr/bin or /bin, which
    // stay on PATH for sh and echo.
    setenv("PATH", (folder_.Join("bin") + ":/usr/bin:/bin").c_str(), 1);
  }
  ~LinkOpening() override {
    setenv("PATH", old_path_.c_str(), 1);
  }
  void FakeXdgOpen(int status) {
    // The script writes its first argument and a newline into "opened" and then exits with
    // `status`; the chmod makes it executable so it can be started.
    const std::string script = folder_.WriteFile(
        "bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + folder_.Join("opened") + "'\nexit " +
                            std::to_string(status) + "\n");
    ::chmod(script.c_str(), 0755);
  }
  // What a started program writes into `name`: it runs on its own, as a started browser does,
  // so wait for it, generously.
  std::string WrittenSoon(const std::string& name) {
    std::string written;
    // At most 1200 tries of 50 ms, so up to 60 seconds; the loop ends as soon as the file has
    // content.
    for (int tries = 0; tries < 1200 && written.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::filesystem::exists(folder_.Join(name))) written = folder_.ReadFile(name);
    }
    return written;
  }

  testing::TempFolder folder_;
  // Declared after folder_, so it is built after the folder it is given.
  testing::TestRegistry registry_{folder_};
  std::string old_path_;
};

TEST_F(LinkOpening, SuccessMarksTheLinkVisited) {
  FakeXdgOpen(0);
  HyperlinkStatic link;
  link.Attach("Panel", "https://example.invalid/admin");
  EXPECT_EQ(link.Colour(), HyperlinkStatic::kUnvisitedColour);
  link.Press();
  // After Press the focus colour replaces the unvisited one.
  EXPECT_EQ(link.Colour(), HyperlinkStatic::kFocusColour);
  EXPECT_EQ(link.Open(), "");
  // echo ends the line, hence the trailing newline.
  EXPECT_EQ(WrittenSoon("opened"), "https://example.invalid/admin\n");
  link.LoseFocus();
  // Once focus is lost, the successful open shows as the visited colour.
  EXPECT_EQ(link.Colour(), HyperlinkStatic::kVisitedColour);
}

// The opener is started detached, so what it does later is its own affair; what opening can
// tell is that there is no opener at all.
TEST_F(LinkOpening, NoOpenerGivesTheReasonAndLeavesItUnvisited) {
  // PATH now holds only the empty bin folder, so no xdg-open can be found.
  setenv("PATH", folder_.Join("bin").c_str(), 1);
  HyperlinkStatic link;
  link.Attach("Panel", "https://example.invalid/admin");
  EXPECT_EQ(link.Open(),
            "Can't open link:\n\nThere is no application associated\nwith the given filename "
            "extension.");
  EXPECT_FALSE(link.visited());
  link.Attach("Panel", folder_.Join("missing.htm"));
  // A local file that does not exist gives the reason for code 2.
  EXPECT_EQ(link.Open(), "Can't open link:\n\nThe specified file was not found.");
}

TEST_F(LinkOpening, TheRegisteredHtmCommandIsTheSecondWay) {
  setenv("PATH", folder_.Join("bin").c_str(), 1);
  const std::string opener = folder_.WriteFile(
      "bin/browser", "#!/bin/sh\necho \"$@\" > '" + folder_.Join("browsed") + "'\n");
  ::chmod(opener.c_str(), 0755);
  // ".htm" names the class "htmlfile", whose shell\open\command value holds the command that
  // RegisteredOpenCommand reads.
  ASSERT_EQ(shared::RegistryStore::WriteString(shared::HKEY_CLASSES_ROOT, ".htm", "", "htmlfile"),
            "");
  ASSERT_EQ(shared::RegistryStore::WriteString(shared::HKEY_CLASSES_ROOT,
                                               "htmlfile\\shell\\open\\command", "",
                                               "\"" + opener + "\" -new \"%1\""),
            "");
  // The command is cut just before "%1", so the blank after -new stays and the address can be
  // appended.
  EXPECT_EQ(HyperlinkStatic::RegisteredOpenCommand(), "\"" + opener + "\" -new ");
  HyperlinkStatic link;
  link.Attach("Panel", "https://example.invalid/admin");
  EXPECT_EQ(link.Open(), "");
  EXPECT_TRUE(link.visited());
  // "$@" prints every argument, so the output shows "-new" followed by the address.
  EXPECT_EQ(WrittenSoon("browsed"), "-new https://example.invalid/admin\n");
}

}  // namespace
}  // namespace quarnix::setup
