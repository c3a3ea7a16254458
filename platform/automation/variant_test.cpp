/*
 * Tests the automation value types. A null string stays distinct from an empty one, ChangeType
 * converts values the way a script host does, and HRESULT codes map to message text and hex.
 */
#include "platform/automation/variant.h"

#include <gtest/gtest.h>

#include "platform/automation/hresult.h"

namespace quarnix::automation {
namespace {

TEST(BstrTest, NullIsDistinctFromEmpty) {
  EXPECT_TRUE(Bstr().IsNull());
  EXPECT_FALSE(Bstr::FromUtf8("").IsNull());
  EXPECT_NE(Bstr(), Bstr::FromUtf8(""));
  EXPECT_EQ(Bstr::FromUtf8("Grüße").ToUtf8(), "Grüße");
  // Length counts characters, not UTF-8 bytes: these five letters take more than five bytes in
  // UTF-8.
  EXPECT_EQ(Bstr::FromUtf8("Grüße").Length(), 5u);
}

TEST(ChangeTypeTest, ConvertsArgumentsAsAScriptHost) {
  struct Case {
    const char* name;
    Variant from;
    VarType to;
    HRESULT hr;
    std::string text;  // ToDisplayText of the result
    VarType type;
  };
  // Every failing case expects the output left Empty, so ChangeType must leave no partial result.
  // Text beyond the target's range overflows, while text that is not a whole number is a mismatch.
  // True converts to -1, and a nonzero number converts to True.
  const Case kCases[] = {
      {"text to I4", Variant("1"), VT_I4, S_OK, "1", VT_I4},
      {"blanks and sign", Variant(" -12 "), VT_I4, S_OK, "-12", VT_I4},
      {"plus sign", Variant("+7"), VT_I2, S_OK, "7", VT_I2},
      {"I2 to I4", Variant(std::int16_t{-5}), VT_I4, S_OK, "-5", VT_I4},
      {"I4 to I2", Variant(300), VT_I2, S_OK, "300", VT_I2},
      {"I4 too large for I2", Variant(40000), VT_I2, DISP_E_OVERFLOW, "", VT_EMPTY},
      {"text too large for I4", Variant("2147483648"), VT_I4, DISP_E_OVERFLOW, "", VT_EMPTY},
      {"huge text", Variant("99999999999999999999999"), VT_I4, DISP_E_OVERFLOW, "", VT_EMPTY},
      {"word to I4", Variant("abc"), VT_I4, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"decimal text", Variant("1.5"), VT_I4, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"empty text", Variant(""), VT_I4, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"null string", Variant(Bstr()), VT_I4, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"Null to I4", Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"Empty to I4", Variant(), VT_I4, S_OK, "0", VT_I4},
      {"True to I2", Variant(true), VT_I2, S_OK, "-1", VT_I2},
      {"text True to I4", Variant("true"), VT_I4, S_OK, "-1", VT_I4},
      {"I4 to BOOL", Variant(2), VT_BOOL, S_OK, "True", VT_BOOL},
      {"I4 to text", Variant(42), VT_BSTR, S_OK, "42", VT_BSTR},
      {"BOOL to text", Variant(false), VT_BSTR, S_OK, "False", VT_BSTR},
      {"Null to text", Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"text to object", Variant("x"), VT_DISPATCH, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"object to I4", Variant::Nothing(), VT_I4, DISP_E_TYPEMISMATCH, "", VT_EMPTY},
      {"anything to VARIANT", Variant("x"), VT_VARIANT, S_OK, "x", VT_BSTR},
  };
  // The case name is streamed into each expectation so a failure names its case. All three checks
  // run for every case.
  for (const Case& c : kCases) {
    Variant out;
    EXPECT_EQ(ChangeType(c.from, c.to, &out), c.hr) << c.name;
    EXPECT_EQ(out.type(), c.type) << c.name;
    EXPECT_EQ(out.ToDisplayText(), c.text) << c.name;
  }
}

// Converting to text keeps nullness: Empty and a null string both give a null string, while empty
// text stays non-null.
TEST(ChangeTypeTest, EmptyBecomesTheNullStringAndTextKeepsItsNullness) {
  Variant out;
  ASSERT_EQ(ChangeType(Variant(), VT_BSTR, &out), S_OK);
  EXPECT_TRUE(out.bstr().IsNull());
  ASSERT_EQ(ChangeType(Variant(""), VT_BSTR, &out), S_OK);
  EXPECT_FALSE(out.bstr().IsNull());
  ASSERT_EQ(ChangeType(Variant(Bstr()), VT_BSTR, &out), S_OK);
  EXPECT_TRUE(out.bstr().IsNull());
}

// The texts end in CRLF as system messages do, and a Win32 code of 0 maps to S_OK.
TEST(HresultTest, TextsAndHex) {
  EXPECT_EQ(HresultText(DISP_E_UNKNOWNNAME), "Unknown name.\r\n");
  EXPECT_EQ(HresultText(HresultFromWin32(2)), "The system cannot find the file specified.\r\n");
  EXPECT_EQ(HresultText(E_INVALIDARG), "The parameter is incorrect.\r\n");
  EXPECT_EQ(HresultHex(REGDB_E_CLASSNOTREG), "0x80040154");
  EXPECT_EQ(HresultFromWin32(0), S_OK);
}

}  // namespace
}  // namespace quarnix::automation
