#include "platform/profile/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnix::platform {
namespace {

using Lines = std::vector<std::string>;

// A file as the administration pages and hand edits leave it: a byte-order mark, mixed line
// endings, comments, blank lines, a line without "=", duplicate sections and keys.
const std::string kMessy =
    "\xEF\xBB\xBF; policy file\r\n"
    "orphan=before any section\r\n"
    "[Path]\r\n"
    "  MySite  =  /srv/www/mysite  \n"
    "; other=commented out\r\n"
    "\r\n"
    "no equals sign here\n"
    "mysite=/second/value\r\n"
    "Other=/srv/other\r\n"
    "[ Security ]\n"
    "MySite=QelZIP, QelSMTP\n"
    "[path]\r\n"
    "Late=/srv/late\r\n";

TEST(IniText, ReadsByWindowsProfileRules) {
  EXPECT_EQ(IniSectionNames(kMessy), (Lines{"Path", "Security"}));
  EXPECT_EQ(IniSectionLines(kMessy, "PATH"),
            (Lines{"MySite  =  /srv/www/mysite", "no equals sign here", "mysite=/second/value",
                   "Other=/srv/other"}));
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"path", "MYSITE", "/srv/www/mysite"},  // trimmed, first key wins
      {"Path", "Other", "/srv/other"},
      {"Path", "Late", ""},              // only the first section of a name is read
      {"Path", "other=commented", ""},   // comments are no keys
      {"Path", "no equals sign here", ""},
      {"Security", "mysite", "QelZIP, QelSMTP"},
      {"Missing", "MySite", ""},
      {"Path", "orphan", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniValue(kMessy, c.section, c.key), c.value) << c.section << "/" << c.key;
  }
  EXPECT_EQ(IniSectionLines(kMessy, "Nothing"), Lines{});
  EXPECT_EQ(IniSectionNames(""), Lines{});
  EXPECT_EQ(IniSectionNames("[A]\n[B]"), (Lines{"A", "B"}));
  EXPECT_EQ(IniSectionNames("[Unclosed\n"), (Lines{"Unclosed"}));
}

// Reads pass over unwanted sections looking only for "[": it opens a section only when blanks
// alone lie before it on its line.
TEST(IniText, FindsHeadersOnlyAtTheStartOfLines) {
  const std::string content =
      "[Skipped]\r\n"
      "key=[Fake]\r\n"
      "text [Fake] too\r\n"
      "; [Fake]\r\n"
      "\xEF\xBB\xBF[Fake]\r\n"  // a byte-order mark counts only at the very start
      " \t\v\r[Indented]\r\n"
      "k=indented\r\n"
      "[Unclosed\r\n"
      "k=unclosed\r\n"
      "[Last]\n"
      "k=ends with [";
  EXPECT_EQ(IniSectionNames(content), (Lines{"Skipped", "Indented", "Unclosed", "Last"}));
  EXPECT_EQ(IniSectionLines(content, "Skipped"),
            (Lines{"key=[Fake]", "text [Fake] too", "\xEF\xBB\xBF[Fake]"}));
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Skipped", "key", "[Fake]"},   {"Fake", "key", ""},
      {"Indented", "k", "indented"},  {"Unclosed", "k", "unclosed"},
      {"Last", "k", "ends with ["},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniValue(content, c.section, c.key), c.value) << c.section << "/" << c.key;
  }
  const std::string indented = " \t\v\r[Indented]\r\nk=indented\r\n";
  std::string without_indented = content;
  without_indented.erase(without_indented.find(indented), indented.size());
  EXPECT_EQ(DeleteIniSection(content, "indented"), without_indented);
  EXPECT_EQ(IniSectionNames(std::string(kUtf8ByteOrderMark) + "[First]\r\n"), Lines{"First"});
}

TEST(IniText, EditsKeepEveryLineTheyDoNotTouch) {
  const std::string replaced = SetIniValue(kMessy, "PATH", "mysite", "/new");
  std::string expected = kMessy;
  const std::string old_line = "  MySite  =  /srv/www/mysite  \n";
  expected.replace(expected.find(old_line), old_line.size(), "MySite=/new\n");
  EXPECT_EQ(replaced, expected);

  const std::string added = SetIniValue(kMessy, "security", "New", "QelZIP");
  expected = kMessy;
  expected.insert(expected.find("[path]"), "New=QelZIP\r\n");  // the file's first line ending
  EXPECT_EQ(added, expected);

  EXPECT_EQ(SetIniValue("", "Settings", "Installed", "QelZIP"), "[Settings]\r\nInstalled=QelZIP\r\n");
  EXPECT_EQ(SetIniValue("[A]\nx=1", "A", "y", "2"), "[A]\nx=1\ny=2\n");
  EXPECT_EQ(SetIniValue("[A]\nx=1", "B", "y", "2"), "[A]\nx=1\n[B]\ny=2\n");
  EXPECT_EQ(SetIniValue("[A]", "A", "y", "2"), "[A]\r\ny=2\r\n");
  EXPECT_EQ(SetIniValue(std::string(kUtf8ByteOrderMark), "A", "y", "2"),
            std::string(kUtf8ByteOrderMark) + "[A]\r\ny=2\r\n");
  // A key added to a section goes after its last entry, before trailing comments and blanks.
  EXPECT_EQ(SetIniValue("[A]\nx=1\n\n; about B\n[B]\n", "A", "y", "2"),
            "[A]\nx=1\ny=2\n\n; about B\n[B]\n");
}

// Only a line feed ends a line, so a file whose last line ends in a lone carriage return (cut
// off between CR and LF) gets a line break before a new entry instead of having the entry
// join that line, where it could not be read back.
TEST(IniText, AddsAfterALastLineEndingInACarriageReturn) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string content;
    std::string section;
    std::string expected;
  };
  const Case cases[] = {
      {"Header", "[A]\r", "A", "[A]\r\r\nk=v\r\n"},
      {"Entry", "[A]\nx=1\r", "A", "[A]\nx=1\r\nk=v\n"},
      {"UnclosedHeaderWithZeroBytes", "[=![ no[\0\0\0\0\r"s, "=![ no[\0\0\0\0"s,
       "[=![ no[\0\0\0\0\r\r\nk=v\r\n"s},
  };
  for (const Case& c : cases) {
    const std::string written = SetIniValue(c.content, c.section, "k", "v");
    EXPECT_EQ(written, c.expected) << c.name;
    EXPECT_EQ(IniValue(written, c.section, "k"), "v") << c.name;
  }
}

TEST(IniText, DeletesKeysAndSections) {
  EXPECT_EQ(DeleteIniKey("[A]\nx=1\nX = 2\ny=3\n[B]\nx=4\n", "a", "x"), "[A]\ny=3\n[B]\nx=4\n");
  EXPECT_EQ(DeleteIniKey("[A]\nx=1", "A", "x"), "[A]\n");
  EXPECT_EQ(DeleteIniKey("[A]\nx=1\n", "A", "missing"), "[A]\nx=1\n");
  EXPECT_EQ(DeleteIniSection("; top\n[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n", "A"), "; top\n[B]\ny=2\n");
  EXPECT_EQ(DeleteIniSection("[B]\ny=2\n", "A"), "[B]\ny=2\n");
  EXPECT_EQ(AddIniSection("[A]\n", "a"), "[A]\n");
  EXPECT_EQ(AddIniSection("[A]\n", "B"), "[A]\n[B]\n");
  EXPECT_EQ(AddIniSection("", "B"), "[B]\r\n");
}

TEST(IniText, LongLinesAndLargeSections) {
  const std::string long_value(100 * 1024, 'v');
  std::string content = "[Big]\r\n";
  for (int i = 0; i < 2000; ++i) content += "key" + std::to_string(i) + "=value\r\n";
  content += "long=" + long_value + "\r\n[After]\r\nk=v\r\n";
  EXPECT_EQ(IniSectionLines(content, "Big").size(), 2001u);
  EXPECT_EQ(IniValue(content, "Big", "long"), long_value);
  EXPECT_EQ(IniValue(content, "After", "k"), "v");
  EXPECT_EQ(IniValue(SetIniValue(content, "Big", "key1999", long_value), "Big", "key1999"),
            long_value);
}

TEST(IniText, RefusesNamesThatWouldChangeTheStructure) {
  struct Case {
    const char* text;
    bool section_ok;
    bool key_ok;
    bool value_ok;
  };
  const Case cases[] = {
      {"MySite", true, true, true},
      {"My Site.com", true, true, true},
      {"a\r\n[Settings]", false, false, false},
      {"a\nInstalled=All", false, false, false},
      {"a]b", false, true, true},
      {"a=b", true, false, true},
      {"[Settings]", false, false, true},
      {"; note", true, false, true},
      {"", true, false, true},
      {"   ", true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWritableSectionName(c.text), c.section_ok) << c.text;
    EXPECT_EQ(IsWritableKey(c.text), c.key_ok) << c.text;
    EXPECT_EQ(IsWritableValue(c.text), c.value_ok) << c.text;
  }
}

}  // namespace
}  // namespace quarnix::platform
