/*
 * Tests the web input codec table by table. They cover unescaping and escaping for each kind of
 * text, the round trip of every byte value, hex text and hex digit values, and splitting forms and
 * cookie headers into fields. A field count is checked beside each parsed result. A large form
 * checks that parsing keeps first-seen order and finds names by folded spelling at scale. Shown
 * flattens parsed fields into one string so each case compares a single expected text.
 */
#include "platform/http/web_input.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::platform {
namespace {

using namespace std::string_literals;

TEST(WebInputTest, UnescapesByKind) {
  struct Case {
    const char* name;
    std::string text;
    WebText kind;
    bool ok;
    std::string decoded;
  };
  // The form cases pin down where a malformed '%' is copied, and the segment cases pin down where
  // it fails. "a%4" fails because two characters must follow the '%', not just one digit.
  const Case cases[] = {
      {"segment escapes", "a%20b%C3%a9", WebText::kPathSegment, true, "a b\xC3\xA9"},
      {"segment keeps plus", "a+b", WebText::kPathSegment, true, "a+b"},
      {"segment nul", "a%00b", WebText::kPathSegment, true, "a\0b"s},
      {"segment bad digit", "a%G1", WebText::kPathSegment, false, ""},
      {"segment one digit at the end", "a%4", WebText::kPathSegment, false, ""},
      {"segment percent at the end", "a%", WebText::kPathSegment, false, ""},
      {"query keeps plus and bad percent", "a+b%zz%41", WebText::kQuery, true, "a+b%zzA"},
      {"form plus is a blank", "x+y++", WebText::kFormComponent, true, "x y  "},
      {"form encoded plus", "1%2B1", WebText::kFormComponent, true, "1+1"},
      {"form nul", "%00", WebText::kFormComponent, true, "\0"s},
      {"form bad percent stays", "100%", WebText::kFormComponent, true, "100%"},
      {"form one digit stays", "%4", WebText::kFormComponent, true, "%4"},
      {"form bad second digit stays", "%4g%41", WebText::kFormComponent, true, "%4gA"},
      {"form percent before percent", "%%41", WebText::kFormComponent, true, "%A"},
      {"empty", "", WebText::kFormComponent, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output starts with a prefix to check that Unescape appends to *out rather than replacing
    // it.
    std::string out = "kept:";
    // A failed unescape leaves partial text in out, so only successful cases compare the decoded
    // bytes.
    ASSERT_EQ(Unescape(c.text, c.kind, &out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, "kept:" + c.decoded);
    }
  }
}

TEST(WebInputTest, EscapesByKind) {
  struct Case {
    std::string text;
    WebText kind;
    const char* escaped;
  };
  // A whole query passes "&", "=", "/" and "?" unchanged but escapes "%", "#", blanks, control
  // bytes and every byte above 0x7E.
  const Case cases[] = {
      {"ip=10.0.0.1&QelZIP=1.0", WebText::kQuery, "ip=10.0.0.1&QelZIP=1.0"},
      {"a=b c&d=50%#1", WebText::kQuery, "a=b%20c&d=50%25%231"},
      {"a=\t\r\n\0"s, WebText::kQuery, "a=%09%0D%0A%00"},
      {"a=\xC3\xA9\xFF", WebText::kQuery, "a=%C3%A9%FF"},
      {"\"<>\\^`{|}[]\x7F", WebText::kQuery, "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D%7F"},
      {"-._~!$'()*+,;:@/?", WebText::kQuery, "-._~!$'()*+,;:@/?"},
      {"a b/c?d#e", WebText::kPathSegment, "a%20b%2Fc%3Fd%23e"},
      {"-._~!$&'()*+,;=:@", WebText::kPathSegment, "-._~!$&'()*+,;=:@"},
      {"a b+c&d=\xC3\xA9", WebText::kFormComponent, "a+b%2Bc%26d%3D%C3%A9"},
      {"Az09-._~", WebText::kFormComponent, "Az09%2D%2E%5F%7E"},
      {"", WebText::kFormComponent, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Escape(c.text, c.kind), c.escaped) << c.text;
}

TEST(WebInputTest, EscapedTextUnescapesToItself) {
  std::string every_byte;
  // All 256 byte values, NUL and high bytes included, so the round trip covers every escape each
  // kind can write.
  for (int c = 0; c < 256; ++c) every_byte.push_back(static_cast<char>(c));
  for (const WebText kind : {WebText::kPathSegment, WebText::kQuery, WebText::kFormComponent}) {
    std::string back;
    // Escape output must always unescape without failure and give back exactly the input, for
    // every kind.
    ASSERT_TRUE(Unescape(Escape(every_byte, kind), kind, &back));
    EXPECT_EQ(back, every_byte);
  }
}

TEST(WebInputTest, HexText) {
  // The "s" literal keeps the leading NUL byte, which a plain C string would end at.
  EXPECT_EQ(HexText("\x00\x0a\x7f\xff"s), "000a7fff");
  EXPECT_EQ(HexText(""), "");
  const struct {
    char digit;
    int value;
  } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1},
                {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1}, {'\xff', -1}};
  // The digit is printed as a number, since several cases are not printable characters.
  for (const auto& d : digits) EXPECT_EQ(HexDigitValue(d.digit), d.value) << int(d.digit);
}

// The fields as "name=value,value|name=value".
std::string Shown(const WebFields& fields) {
  std::string shown;
  for (const WebField& field : fields.fields()) {
    if (!shown.empty()) shown += "|";
    shown += field.name + "=";
    for (std::size_t i = 0; i < field.values.size(); ++i) shown += (i ? "," : "") + field.values[i];
  }
  return shown;
}

TEST(WebInputTest, ParsesFormsAndCookies) {
  struct Case {
    const char* name;
    std::string text;
    FieldSyntax syntax;
    std::string fields;
    std::size_t count;
  };
  // The count column follows the pairs as sent: "a=1; A=2; a=3" counts 3, though parsing keeps
  // only "a=1".
  const Case cases[] = {
      {"form", "a=1&b=x+y", FieldSyntax::kForm, "a=1|b=x y", 2},
      {"repeated names keep order", "a=1&B=2&A=3&b=4&c", FieldSyntax::kForm, "a=1,3|B=2,4|c=", 5},
      {"empty pairs skipped", "&&a=1&&", FieldSyntax::kForm, "a=1", 1},
      {"empty name", "=x&=y", FieldSyntax::kForm, "=x,y", 2},
      {"name without value", "flag", FieldSyntax::kForm, "flag=", 1},
      {"equals in value", "a=b=c", FieldSyntax::kForm, "a=b=c", 1},
      {"encoded separators", "a%26b=c%3Dd%26", FieldSyntax::kForm, "a&b=c=d&", 1},
      {"malformed percent", "a=%zz%4&%=%", FieldSyntax::kForm, "a=%zz%4|%=%", 2},
      {"nul", "a%00=%00", FieldSyntax::kForm, "a\0=\0"s, 1},
      {"not utf-8", "a=%FF", FieldSyntax::kForm, "a=\xEF\xBF\xBD", 1},
      {"utf-8 kept", "%C3%A9=%C3%A9", FieldSyntax::kForm, "\xC3\xA9=\xC3\xA9", 1},
      {"semicolons are not separators", "a=1;b=2", FieldSyntax::kForm, "a=1;b=2", 1},
      {"empty form", "", FieldSyntax::kForm, "", 0},
      {"cookies", "a=1; b=x%20y", FieldSyntax::kCookie, "a=1|b=x y", 2},
      {"cookie first value wins", "a=1; A=2; a=3", FieldSyntax::kCookie, "a=1", 3},
      {"cookie blanks trimmed", " a = 1 ;\tb=2\t", FieldSyntax::kCookie, "a=1|b=2", 2},
      {"cookie without equals skipped", "a; b=2;;", FieldSyntax::kCookie, "b=2", 1},
      {"cookie empty name skipped", "=1; b=2", FieldSyntax::kCookie, "b=2", 2},
      {"cookie plus", "a=x+y", FieldSyntax::kCookie, "a=x y", 1},
      {"ampersands are not cookie separators", "a=1&b=2", FieldSyntax::kCookie, "a=1&b=2", 1},
      {"empty cookie header", "", FieldSyntax::kCookie, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(ParseWebFields(c.text, c.syntax)), c.fields);
    EXPECT_EQ(CountWebFields(c.text, c.syntax), c.count);
  }
}

TEST(WebInputTest, FindsNamesWithLettersFolded) {
  // "NAME=3" joins the field first spelled "Name", so every lookup below finds one field with both
  // values.
  const WebFields fields = ParseWebFields("Name=1&other=2&NAME=3", FieldSyntax::kForm);
  for (const char* name : {"name", "NAME", "nAmE"}) {
    const WebField* field = fields.Find(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(field->name, "Name");
    EXPECT_EQ(field->values, (std::vector<std::string>{"1", "3"}));
  }
  EXPECT_EQ(fields.Find("nam"), nullptr);
  // No field has the empty name, so looking it up finds nothing.
  EXPECT_EQ(fields.Find(""), nullptr);
}

// Each new name is looked up among all before it: this many fields take a moment only when
// that lookup does not walk them.
TEST(WebInputTest, AHundredThousandNamesKeepTheirOrder) {
  constexpr int kFields = 100000;
  std::string form;
  // The trailing "&" leaves an empty last pair, which splitting skips, so exactly kFields fields
  // result.
  for (int i = 0; i < kFields; ++i) form += "f" + std::to_string(i) + "=" + std::to_string(i) + "&";
  const WebFields fields = ParseWebFields(form, FieldSyntax::kForm);
  ASSERT_EQ(fields.fields().size(), static_cast<std::size_t>(kFields));
  EXPECT_EQ(fields.fields()[kFields - 1].name, "f" + std::to_string(kFields - 1));
  // The lookup uses a different letter case, so it checks folding among many names as well as
  // speed.
  EXPECT_EQ(fields.Find("F77777")->values.front(), "77777");
  EXPECT_EQ(CountWebFields(form, FieldSyntax::kForm), static_cast<std::size_t>(kFields));
}

}  // namespace
}  // namespace quarnix::platform
