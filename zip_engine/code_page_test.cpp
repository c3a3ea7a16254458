/*
 * Checks the conversions between code page 437 and UTF-8 in both directions. Every byte from 1 to
 * 255 must round-trip, known characters must map both ways, and text that code page 437 cannot
 * hold, or that is invalid UTF-8, must be refused.
 */
#include "zip_engine/code_page.h"

#include <gtest/gtest.h>

namespace quarnix::zip {
namespace {

TEST(CodePageTest, EveryByteRoundTrips) {
  std::string all;
  // Byte 0 is left out; every other byte must come back unchanged.
  for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string utf8 = Cp437ToUtf8(all);
  std::string back;
  ASSERT_TRUE(Utf8ToCp437(utf8, back));
  EXPECT_EQ(back, all);
}

TEST(CodePageTest, KnownCharacters) {
  struct Case {
    const char* name;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"ascii", "dir/a.txt", "dir/a.txt"},
      {"a umlaut", "\x84", "\xC3\xA4"},
      {"sharp s", "stra\xE1" "e", "stra\xC3\x9F" "e"},
      {"box drawing", "\xC9", "\xE2\x95\x94"},
      {"no-break space", "\xFF", "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp437ToUtf8(c.cp437), c.utf8);
    std::string back;
    ASSERT_TRUE(Utf8ToCp437(c.utf8, back));
    EXPECT_EQ(back, c.cp437);
  }
}

TEST(CodePageTest, TextsCodePage437CannotHold) {
  std::string out;
  EXPECT_FALSE(Utf8ToCp437("\xE6\x97\xA5\xE6\x9C\xAC", out));  // Japanese
  EXPECT_FALSE(Utf8ToCp437("\xE2\x82\xAC", out));              // euro sign
  EXPECT_FALSE(Utf8ToCp437("bad\xC3", out));                    // invalid UTF-8
}

}  // namespace
}  // namespace quarnix::zip
