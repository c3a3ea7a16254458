/*
 * Checks the three path tests against real files in a temporary folder, each test a table of named
 * cases so a failure names its case. Together they fix the file-search meaning: wildcards count,
 * an empty folder is a folder and a file is not, and numbering starts at 0 before the first dot.
 */
#include "zip_component/path_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace quarnix::qelzip {
namespace {

using quarnix::testing::TempFolder;

TEST(PathChecksTest, PathExistsFindsFilesFoldersAndWildcardMatches) {
  TempFolder folder;
  // Writing docs/a.txt also makes the docs folder that the folder cases expect.
  folder.WriteFile("docs/a.txt", "a");
  struct Case {
    const char* name;
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"file", folder.Join("docs/a.txt"), true},
      {"folder", folder.Join("docs"), true},
      {"wildcard match", folder.Join("docs/*.txt"), true},
      {"wildcard without match", folder.Join("docs/*.zip"), false},
      {"missing file", folder.Join("docs/b.txt"), false},
      {"missing folder", folder.Join("none/a.txt"), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathExists(c.path), c.exists) << c.name;
}

TEST(PathChecksTest, FolderExistsNeedsAFolder) {
  TempFolder folder;
  folder.WriteFile("docs/a.txt", "a");
  // Holds no entries at all, yet FolderExists must still find it.
  std::filesystem::create_directory(folder.Join("empty"));
  struct Case {
    const char* name;
    std::string path;
    bool exists;
  };
  // "//" loses every slash and ends as an empty path, which is never found.
  const Case cases[] = {
      {"folder with files", folder.Join("docs"), true},
      {"empty folder", folder.Join("empty"), true},
      {"trailing slashes", folder.Join("docs//"), true},
      {"file", folder.Join("docs/a.txt"), false},
      {"missing", folder.Join("none"), false},
      {"empty path", "", false},
      {"only slashes", "//", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderExists(c.path), c.exists) << c.name;
}

TEST(PathChecksTest, MakeUniqueNameCountsUpBeforeTheFirstDot) {
  TempFolder folder;
  // report0.txt is taken too, so report.txt must go on to 1. Writing docs/x makes docs a folder,
  // which also blocks that name.
  for (const char* name : {"report.txt", "report0.txt", "data.tar.gz", "README", "docs/x"}) {
    folder.WriteFile(name, "x");
  }
  struct Case {
    const char* name;
    const char* wanted;
    const char* expected;
  };
  const Case cases[] = {
      {"free name stays", "new.txt", "new.txt"},
      {"second free number", "report.txt", "report1.txt"},
      {"split at the first dot", "data.tar.gz", "data0.tar.gz"},
      {"no extension", "README", "README0"},
      {"taken by a folder", "docs", "docs0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeUniqueName(folder.Join(c.wanted)), folder.Join(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace quarnix::qelzip
