/*
 * Checks that ParseGuid reads the braced registry form in any letter case and that GuidToString
 * writes it in capitals. Every other shape is refused.
 */
#include "platform/automation/guid.h"

#include <gtest/gtest.h>

namespace quarnix::automation {
namespace {

TEST(GuidTest, ParsesAndWritesTheRegistryForm) {
  const Guid guid = ParseGuid("{00020400-0000-0000-c000-0000000000AF}").value();
  EXPECT_EQ(guid.data1, 0x00020400u);
  EXPECT_EQ(guid.data4[0], 0xC0);
  EXPECT_EQ(guid.data4[7], 0xAF);
  EXPECT_EQ(GuidToString(guid), "{00020400-0000-0000-C000-0000000000AF}");
}

TEST(GuidTest, RefusesEverythingButTheBracedForm) {
  // Each bad input breaks one rule: length, braces, separator or hex digit.
  const char* const kBad[] = {
      "",
      "00020400-0000-0000-C000-000000000046",
      "{00020400-0000-0000-C000-000000000046",
      "{00020400-0000-0000-C000-0000000000461}",
      "{00020400+0000-0000-C000-000000000046}",
      "{0002040G-0000-0000-C000-000000000046}",
      "{00020400-0000-0000-C000-00000000004 }",
  };
  for (const char* text : kBad) EXPECT_FALSE(ParseGuid(text).has_value()) << text;
}

}  // namespace
}  // namespace quarnix::automation
