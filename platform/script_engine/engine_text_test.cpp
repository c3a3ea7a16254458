/*
 * Checks both conversions on a character beyond U+FFFF, which the engine form carries as a
 * surrogate pair or whole, and checks that broken input reads as U+FFFD while well-formed UTF-8
 * passes through unchanged.
 */
#include "platform/script_engine/engine_text.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

TEST(EngineTextTest, CharactersBeyondTheBasicPlaneTravelAsSurrogatePairs) {
  const std::string clef = "\xF0\x9D\x84\x9E";                 // U+1D11E in UTF-8
  const std::string pair = "\xED\xA0\xB4\xED\xB4\x9E";         // its two surrogates
  EXPECT_EQ(Utf8ToEngineText("a" + clef), "a" + pair);
  EXPECT_EQ(EngineTextToUtf8("a" + pair), "a" + clef);
  // The engine may also keep such a character whole.
  EXPECT_EQ(EngineTextToUtf8(clef), clef);
}

TEST(EngineTextTest, BrokenTextBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ascii stays", "plain text", "plain text"},
      {"latin-1 byte", "caf\xE9", "caf\xEF\xBF\xBD"},
      {"lone high surrogate", "\xED\xA0\xB4x", "\xEF\xBF\xBDx"},
      {"truncated sequence", "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two-byte character", "\xC3\xA9", "\xC3\xA9"},
  };
  // Every case reads engine text, and each lone surrogate, stray byte or cut-off sequence yields
  // its own U+FFFD.
  for (const Case& c : cases) EXPECT_EQ(EngineTextToUtf8(c.in), c.out) << c.name;
  // The host-bound direction also reads the stray Latin-1 byte as U+FFFD.
  EXPECT_EQ(Utf8ToEngineText("caf\xE9"), "caf\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quarnix::platform
