/*
 * Table test of accepted names made of letters, digits, hyphens and underscores, and of refused
 * names: the empty one, and each forbidden character including tab, newline and DEL.
 */
#include "shared/virtual_directory_name.h"

#include <gtest/gtest.h>

namespace quarnix::shared {
namespace {

TEST(CheckVirtualDirectoryName, RefusesWhatWouldBreakTheLineOrTheUrl) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {{"QuarnixAdmin", true}, {"Quarnix-Examples_2", true}, {"", false},
                        {"a/b", false},         {"with blank", false},      {"a=b", false},
                        {"[x]", false},         {"tab\tname", false},       {"line\nbreak", false},
                        {"del\x7f", false},     {"My Admin", false}};
  for (const Case& c : cases) {
    // Only emptiness is checked, not the refusal wording; the name is printed with any failure.
    EXPECT_EQ(CheckVirtualDirectoryName(c.name).empty(), c.accepted) << c.name;
  }
}

}  // namespace
}  // namespace quarnix::shared
