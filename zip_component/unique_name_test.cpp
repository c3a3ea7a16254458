/*
 * Checks MakeUniqueName against a folder of taken names: a free name comes back unchanged, and a
 * taken name gets the lowest free number inserted before its first dot, or appended when it has no
 * dot.
 */
#include "zip_component/unique_name.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

namespace quarnix::qelzip {
namespace {

using quarnix::testing::TempFolder;

TEST(UniqueNameTest, MakeUniqueNameCountsUpBeforeTheFirstDot) {
  TempFolder folder;
  for (const char* name : {"report.txt", "report0.txt", "data.tar.gz", "README", "docs/x"}) {
    folder.WriteFile(name, "x");
  }
  struct Case {
    const char* name;
    const char* wanted;
    const char* expected;
  };
  // report0.txt is taken too, so report.txt moves on to 1. The folder docs exists because docs/x
  // was written, so a folder also makes a name taken.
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
