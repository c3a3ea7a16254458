/*
 * Runs the profile functions against real files in a temporary folder, one WebSite.ini per test.
 * The tests check that a missing file reads as empty, that refused or failing writes leave the
 * bytes and mode unchanged, and how a batch applies its entries in order. The last test forks two
 * writer processes while the parent reads, to exercise the shared and exclusive locks and the
 * atomic replacement together.
 */
#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/file_system/file_system.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

using Lines = std::vector<std::string>;

// Each test gets its own folder_, and Ini() is the full path of WebSite.ini inside it.
class ProfileTest : public ::testing::Test {
 protected:
  std::string Ini() const { return folder_.Join("WebSite.ini"); }
  quarnix::testing::TempFolder folder_;
};

TEST_F(ProfileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
  EXPECT_EQ(GetProfileSectionNames(Ini()), Lines{});
  EXPECT_EQ(GetProfileSection(Ini(), "Path"), Lines{});
  EXPECT_EQ(GetProfileString(Ini(), "Path", "MySite"), "");
  EXPECT_EQ(DeleteProfileKey(Ini(), "Path", "MySite"), kErrorSuccess);
  EXPECT_EQ(DeleteProfileSection(Ini(), "Path"), kErrorSuccess);
  // The two deletes open with Access::kWriteExisting, which has no O_CREAT, so a missing file
  // stays missing and is reported as success.
  EXPECT_FALSE(PathExists(Ini())) << "a delete creates no file";

  EXPECT_EQ(WriteProfileString(Ini(), "Path", "MySite", "/srv/mysite"), kErrorSuccess);
  // An empty text has no first line to copy a line ending from, so both new lines end in CRLF.
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), "[Path]\r\nMySite=/srv/mysite\r\n");
  EXPECT_EQ(GetProfileString(Ini(), "PATH", "mysite"), "/srv/mysite");
  EXPECT_EQ(CreateProfileSection(Ini(), "MySite"), kErrorSuccess);
  EXPECT_EQ(GetProfileSectionNames(Ini()), (Lines{"Path", "MySite"}));
  EXPECT_EQ(DeleteProfileSection(Ini(), "path"), kErrorSuccess);
  // "path" matches "Path" without case, so only the MySite header is left, with its CRLF.
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), "[MySite]\r\n");
}

TEST_F(ProfileTest, WriteFailuresLeaveTheFileAsItWas) {
  const std::string original = "; keep me\n[Path]\nMySite=/srv/mysite\n";
  folder_.WriteFile("WebSite.ini", original);
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  };
  // Every case fails validation before the file is opened, so the file must still equal original
  // byte for byte.
  const Case cases[] = {
      {"line break in value", "Path", "Evil", "x\n[Settings]\nApplied="},
      {"line break in key", "Path", "a\r\nInstalled", "x"},
      {"section close in section", "Path]\n[Settings", "Installed", "x"},
      {"equals sign in key", "Path", "a=b", "x"},
      {"empty key", "Path", "", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteProfileString(Ini(), c.section, c.key, c.value), kErrorInvalidParameter) << c.name;
    EXPECT_EQ(folder_.ReadFile("WebSite.ini"), original) << c.name;
  }
  EXPECT_EQ(CreateProfileSection(Ini(), "a\nb"), kErrorInvalidParameter);
  // O_CREAT cannot create a file in a folder that does not exist, and OpenLocked turns that ENOENT
  // into kErrorPathNotFound.
  EXPECT_EQ(WriteProfileString(folder_.Join("missing/WebSite.ini"), "A", "b", "c"),
            kErrorPathNotFound);

  // With write access on a read-only file, OpenLocked fails before the edit runs, so no
  // replacement is attempted.
  ASSERT_EQ(::chmod(Ini().c_str(), 0444), 0);
  EXPECT_EQ(WriteProfileString(Ini(), "Path", "Other", "/x"), kErrorAccessDenied);
  EXPECT_EQ(DeleteProfileSection(Ini(), "Path"), kErrorAccessDenied);
  // Even a write that would change nothing is a write into a read-only file.
  EXPECT_EQ(WriteProfileString(Ini(), "Path", "MySite", "/srv/mysite"), kErrorAccessDenied);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), original);
}

TEST_F(ProfileTest, WritesKeepCommentsLineEndingsMarkAndMode) {
  // The first line ends in LF, so the new entry takes LF even though the line before it ends in
  // CRLF.
  const std::string original = "\xEF\xBB\xBF; header\n[Path]\nA=/a\r\n\n[Security]\nA=QelZIP\n";
  folder_.WriteFile("WebSite.ini", original);
  ASSERT_EQ(::chmod(Ini().c_str(), 0640), 0);
  EXPECT_EQ(WriteProfileString(Ini(), "Path", "B", "/b"), kErrorSuccess);
  EXPECT_EQ(DeleteProfileKey(Ini(), "Security", "a"), kErrorSuccess);
  // B=/b goes after the last entry of Path, before the blank line. Security keeps its header
  // because DeleteProfileKey removes only the key.
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"),
            "\xEF\xBB\xBF; header\n[Path]\nA=/a\r\nB=/b\n\n[Security]\n");
  struct stat info;
  ASSERT_EQ(::stat(Ini().c_str(), &info), 0);
  // The replacement file must keep the mode of the file it replaced.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A batch is the writes one after the other, made in one replacement of the file: an empty
// value deletes (the section too when it is left empty), and an unwritable entry ends the batch
// with the entries before it written.
TEST_F(ProfileTest, WritesABatchInOneReplacementOfTheFile) {
  folder_.WriteFile("WebSite.ini", "; keep\n[Updates]\nOld=notice\n[Settings]\nA=1\n");
  std::vector<ProfileEntry> entries = {{"Updates", "QelZIP", "1.1"},
                                       {"NewComponents", "QelMX", "new"},
                                       {"Updates", "Old", ""},
                                       {"Updates", "QelZIP", "1.2"}};
  // Trace: QelZIP is added to Updates, and NewComponents is appended at the end. Deleting Old
  // still leaves QelZIP, so Updates survives. QelZIP=1.1 is then changed in place to 1.2.
  EXPECT_EQ(WriteProfileStrings(Ini(), entries), kErrorSuccess);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"),
            "; keep\n[Updates]\nQelZIP=1.2\n[Settings]\nA=1\n[NewComponents]\nQelMX=new\n");

  // Deleting QelZIP empties Updates, so that section goes too. The key "[Qel" is refused, which
  // ends the batch: B=z is never written, but the earlier deletion is.
  entries = {{"Updates", "QelZIP", ""}, {"NewComponents", "[Qel", "y"}, {"NewComponents", "B", "z"}};
  EXPECT_EQ(WriteProfileStrings(Ini(), entries), kErrorInvalidParameter);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), "; keep\n[Settings]\nA=1\n[NewComponents]\nQelMX=new\n");
}

// Two real processes each add 1,000 keys to one file at the same time while this process
// keeps reading it: no key may be lost, and every read must see a whole file.
TEST_F(ProfileTest, ConcurrentWritersLoseNothingAndReadersSeeWholeFiles) {
  constexpr int kKeysPerWriter = 1000;
  // Meta is written before the writers start, so every later read can check that the first section
  // is whole.
  ASSERT_EQ(WriteProfileString(Ini(), "Meta", "Version", "1"), kErrorSuccess);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      int failures = 0;
      for (int i = 0; i < kKeysPerWriter; ++i) {
        const std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
        if (WriteProfileString(Ini(), "Keys", key, std::to_string(i)) != kErrorSuccess) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  size_t last_count = 0;
  int torn_reads = 0;
  int shrinking_reads = 0;
  // Polls with WNOHANG until both children have exited, so the reads overlap with the writes.
  for (int running = 2; running > 0;) {
    // Every state a reader can see has the first section intact and never fewer keys.
    if (GetProfileString(Ini(), "Meta", "Version") != "1") ++torn_reads;
    const size_t count = GetProfileSection(Ini(), "Keys").size();
    // A count that drops means a read saw an older file than the read before it, or a write was
    // lost.
    if (count < last_count) ++shrinking_reads;
    last_count = count;
    running = 0;
    for (pid_t writer : writers) {
      int status = 0;
      if (writer > 0 && ::waitpid(writer, &status, WNOHANG) == 0) ++running;
    }
  }
  for (pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
  }
  EXPECT_EQ(torn_reads, 0);
  EXPECT_EQ(shrinking_reads, 0);
  const Lines lines = GetProfileSection(Ini(), "Keys");
  // The writers use disjoint key prefixes (w0_ and w1_), so all 2000 keys must be present.
  EXPECT_EQ(lines.size(), 2u * kKeysPerWriter);
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < kKeysPerWriter; ++i) {
      const std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
      ASSERT_EQ(GetProfileString(Ini(), "Keys", key), std::to_string(i)) << key;
    }
  }
}

}  // namespace
}  // namespace quarnix::platform
