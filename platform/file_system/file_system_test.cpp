/*
 * Checks the Windows semantics of the file calls in a fresh temporary folder per test. The folder
 * holds Admin.ini, an empty WebSite.ini and DLLs/QelZIP.so. The tests cover the error code each
 * failure gives, the entries a search lists, and that moves and replacements leave no partial
 * state or stray temporary file.
 */
#include "platform/file_system/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/errors/error_codes.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteFile("Admin.ini", "[Settings]\n");
    folder_.WriteFile("WebSite.ini", "");
    folder_.WriteFile("DLLs/QelZIP.so", "elf");
  }
  std::string Join(const char* relative) const { return folder_.Join(relative); }

  quarnix::testing::TempFolder folder_;
};

// Sorted, so comparisons do not depend on the order readdir returns entries in.
std::vector<std::string> Names(const std::vector<FoundFile>& found) {
  std::vector<std::string> names;
  for (const FoundFile& file : found) names.push_back(file.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileSystemTest, SearchesLikeFindFirstFile) {
  struct Case {
    const char* name;
    std::string pattern;
    int code;
    std::vector<std::string> names;
  };
  // "plain name is exact" shows a plain path is matched case-sensitively, while "*.INI" finding
  // Admin.ini shows wildcards ignore case. "DLLs/" names an existing folder yet gives
  // kErrorFileNotFound, because the empty entry after the slash matches nothing.
  const Case cases[] = {
      {"plain existing file", Join("Admin.ini"), kErrorSuccess, {"Admin.ini"}},
      {"plain name is exact", Join("admin.ini"), kErrorFileNotFound, {}},
      {"plain missing folder", Join("Nowhere/Admin.ini"), kErrorPathNotFound, {}},
      {"every entry", Join("*.*"), kErrorSuccess, {".", "..", "Admin.ini", "DLLs", "WebSite.ini"}},
      {"extension", Join("*.INI"), kErrorSuccess, {"Admin.ini", "WebSite.ini"}},
      {"no match", Join("*.dll"), kErrorFileNotFound, {}},
      {"empty folder holds dot entries", Join("DLLs/*.*"), kErrorSuccess, {".", "..", "QelZIP.so"}},
      {"wildcard in missing folder", Join("Nowhere/*.*"), kErrorPathNotFound, {}},
      {"trailing separator", Join("DLLs/"), kErrorFileNotFound, {}},
      {"empty pattern", "", kErrorPathNotFound, {}},
  };
  for (const Case& c : cases) {
    std::vector<FoundFile> found;
    EXPECT_EQ(FindFiles(c.pattern, &found), c.code) << c.name;
    EXPECT_EQ(Names(found), c.names) << c.name;
  }
  std::vector<FoundFile> found;
  ASSERT_EQ(FindFiles(Join("DLLs"), &found), kErrorSuccess);
  // A plain name that is a folder comes back as one entry flagged as a folder.
  EXPECT_TRUE(found[0].is_folder);
}

TEST_F(FileSystemTest, CreatesAndRemovesFolders) {
  EXPECT_EQ(CreateFolder(Join("New")), kErrorSuccess);
  EXPECT_TRUE(IsFolder(Join("New")));
  EXPECT_EQ(CreateFolder(Join("New")), kErrorAlreadyExists);
  EXPECT_EQ(CreateFolder(Join("a/b")), kErrorPathNotFound);
  EXPECT_EQ(CreateFolders(Join("a/b/c")), kErrorSuccess);
  EXPECT_TRUE(IsFolder(Join("a/b/c")));
  EXPECT_EQ(CreateFolders(Join("a/b/c/")), kErrorSuccess);  // existing is fine
  // Admin.ini is a file and cannot be a parent; the exact code is left open.
  EXPECT_NE(CreateFolders(Join("Admin.ini/x")), kErrorSuccess);

  EXPECT_EQ(RemoveFolder(Join("a")), kErrorDirNotEmpty);
  // Admin.ini exists but is not a folder, so rmdir's ENOTDIR becomes kErrorDirectory rather than a
  // not-found code.
  EXPECT_EQ(RemoveFolder(Join("Admin.ini")), kErrorDirectory);
  EXPECT_EQ(RemoveFolder(Join("gone")), kErrorFileNotFound);
  EXPECT_EQ(RemoveFolder(Join("a/b/c")), kErrorSuccess);
  EXPECT_FALSE(PathExists(Join("a/b/c")));
}

TEST_F(FileSystemTest, RemovesAndMovesFiles) {
  EXPECT_EQ(RemoveFile(Join("DLLs")), kErrorAccessDenied);
  EXPECT_EQ(RemoveFile(Join("gone.txt")), kErrorFileNotFound);
  // A missing folder on the way gives path-not-found; a missing file in an existing folder gives
  // file-not-found.
  EXPECT_EQ(RemoveFile(Join("gone/x.txt")), kErrorPathNotFound);

  // Both files exist, so the no-replace rename refuses.
  EXPECT_EQ(MovePath(Join("Admin.ini"), Join("WebSite.ini")), kErrorAlreadyExists);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), "");  // not replaced
  EXPECT_EQ(MovePath(Join("gone.txt"), Join("x.txt")), kErrorFileNotFound);
  // The source exists and only the target's folder is missing.
  EXPECT_EQ(MovePath(Join("Admin.ini"), Join("nowhere/Admin.ini")), kErrorPathNotFound);
  EXPECT_EQ(MovePath(Join("Admin.ini"), Join("Moved.ini")), kErrorSuccess);
  EXPECT_EQ(folder_.ReadFile("Moved.ini"), "[Settings]\n");
  EXPECT_EQ(RemoveFile(Join("Moved.ini")), kErrorSuccess);
  EXPECT_FALSE(PathExists(Join("Moved.ini")));

  // Replacing: the target goes in the same step, a folder is never replaced.
  folder_.WriteFile("new.ini", "new");
  EXPECT_EQ(MovePathReplacing(Join("new.ini"), Join("WebSite.ini")), kErrorSuccess);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), "new");
  EXPECT_FALSE(PathExists(Join("new.ini")));
  EXPECT_EQ(MovePathReplacing(Join("gone.txt"), Join("WebSite.ini")), kErrorFileNotFound);
  // A folder target is refused and the source stays put, so WebSite.ini still reads "new".
  EXPECT_EQ(MovePathReplacing(Join("WebSite.ini"), Join("DLLs")), kErrorAccessDenied);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), "new");

  // Temporary names lie beside their file, hidden, and differ from call to call.
  const std::string first = TemporaryNameBeside(Join("DLLs/QelZIP.so"));
  // rfind at position 0 checks that the name starts with the hidden prefix; the process id and
  // count follow.
  EXPECT_EQ(first.rfind(Join("DLLs/.QelZIP.so.tmp"), 0), 0u) << first;
  EXPECT_NE(TemporaryNameBeside(Join("DLLs/QelZIP.so")), first);
}

TEST_F(FileSystemTest, ReplacesWholeFilesAtomicallyAndKeepsTheirMode) {
  // 0640 keeps the owner's write bit, so the replacement is allowed, and the new inode must carry
  // the same mode.
  ASSERT_EQ(::chmod(Join("Admin.ini").c_str(), 0640), 0);
  EXPECT_EQ(ReplaceFile(Join("Admin.ini"), "new"), kErrorSuccess);
  EXPECT_EQ(folder_.ReadFile("Admin.ini"), "new");
  struct stat info;
  ASSERT_EQ(::stat(Join("Admin.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  EXPECT_EQ(ReplaceFile(Join("Fresh.ini"), "x"), kErrorSuccess);
  EXPECT_EQ(ReplaceFile(Join("nowhere/Fresh.ini"), "x"), kErrorPathNotFound);
  EXPECT_EQ(ReplaceFile(Join("DLLs"), "x"), kErrorAccessDenied);
  // No temporary file is left behind on success or failure.
  std::vector<FoundFile> found;
  // "*" lists hidden entries too, so any leftover ".Admin.ini.tmp" name would show here.
  ASSERT_EQ(FindFiles(Join("*"), &found), kErrorSuccess);
  EXPECT_EQ(Names(found), (std::vector<std::string>{".", "..", "Admin.ini", "DLLs", "Fresh.ini",
                                                     "WebSite.ini"}));
}

TEST_F(FileSystemTest, ReplaceRefusesAReadOnlyFile) {
  ASSERT_EQ(::chmod(Join("Admin.ini").c_str(), 0444), 0);
  // 0444 leaves no write bit for anyone, which is the read-only attribute, refused even though the
  // folder is writable.
  EXPECT_EQ(ReplaceFile(Join("Admin.ini"), "new"), kErrorAccessDenied);
  EXPECT_EQ(folder_.ReadFile("Admin.ini"), "[Settings]\n");
}

TEST_F(FileSystemTest, ReadsWholeFiles) {
  std::string content = "unchanged";
  EXPECT_EQ(ReadFileBytes(Join("missing"), &content), kErrorFileNotFound);
  EXPECT_EQ(content, "unchanged");
  EXPECT_EQ(ReadFileBytes(Join("DLLs"), &content), kErrorAccessDenied);
  // A NUL and CR LF pass through byte for byte, with no text translation.
  const std::string binary("a\0b\r\n", 5);
  folder_.WriteFile("bin", binary);
  EXPECT_EQ(ReadFileBytes(Join("bin"), &content), kErrorSuccess);
  EXPECT_EQ(content, binary);
  // An empty file reads as an empty string: the 4096-byte growth is cut back to the 0 bytes read.
  EXPECT_EQ(ReadFileBytes(Join("WebSite.ini"), &content), kErrorSuccess);
  EXPECT_EQ(content, "");
}

}  // namespace
}  // namespace quarnix::platform
