/*
 * Checks the text helpers against worked inputs: a UTF-8 round trip through every sequence length,
 * each kind of malformed UTF-8 and a lone UTF-16 surrogate. It also covers ASCII-only folding and
 * ordering, trimming of the six white-space bytes, and log escaping. The table-driven cases stream
 * their name into each failure.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

TEST(Utf, RoundTripsEveryPlane) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, emoji
  const std::u16string wide = Utf8ToUtf16(text);
  // The code point above 0xFFFF comes out as the surrogate pair 0xD83D 0xDE00.
  EXPECT_EQ(wide, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string expected;
  };
  // A truncated lead yields one U+FFFD and its dangling continuation byte another. An overlong or
  // surrogate sequence yields one for all its bytes.
  const Case cases[] = {
      {"lone continuation", "\x80z", u"\uFFFDz"},
      {"truncated sequence", "\xE2\x82", u"\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.name;
  // A high surrogate followed by a non-surrogate becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
}

TEST(NoCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(EqualsNoCase("HKEY_Local_Machine", "hkey_local_machine"));
  EXPECT_FALSE(EqualsNoCase("QelZIP", "QelZIP "));
  EXPECT_FALSE(EqualsNoCase("\xC3\x89", "\xC3\xA9"));  // E-acute and e-acute differ
  // After folding, 'c' < 'd' decides the first case; in the last case the longer text sorts after.
  EXPECT_EQ(CompareNoCase("abc", "ABD"), -1);
  EXPECT_EQ(CompareNoCase("ab", "AB"), 0);
  EXPECT_EQ(CompareNoCase("ab", "A"), 1);
  EXPECT_TRUE(StartsWithNoCase("dsp_Main.asp", "DSP_"));
  EXPECT_FALSE(StartsWithNoCase("ds", "dsp_"));
  EXPECT_TRUE(EndsWithNoCase("Index.ASP", ".asp"));
  EXPECT_FALSE(EndsWithNoCase("asp", ".asp"));
}

TEST(Trim, RemovesTheSuitesWhiteSpaceAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\n\v\fvalue x \r\n"), "value x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // only ASCII white space
}

// What a page or a visitor puts into a log line stays on that line and cannot pass for an
// escape the log itself wrote.
TEST(EscapeForLog, KeepsEveryTextOnOneUnambiguousLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* escaped;
  };
  // The backslash case is why input backslashes are doubled: otherwise the text a\nb would read
  // the same as an escaped line feed.
  const Case cases[] = {
      {"plain", "page.asp:3: Error: x", "page.asp:3: Error: x"},
      {"forged line", "x\r\nGET /admin 200", "x\\r\\nGET /admin 200"},
      {"tab", "a\tb", "a\\tb"},
      {"other controls", std::string("\0\x1b[2J\x7f", 6), "\\x00\\x1b[2J\\x7f"},
      {"backslash that looks like an escape", "a\\nb", "a\\\\nb"},
      {"UTF-8 kept", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeForLog(c.text), c.escaped) << c.name;
}

}  // namespace
}  // namespace quarnix::platform
