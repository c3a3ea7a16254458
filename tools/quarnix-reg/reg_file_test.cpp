/*
 * Tests the .reg writer and reader. One test round-trips values of every form through
 * FormatRegFile and ParseRegFile. Another reads inputs in the shapes other writers produce. A
 * table of malformed files checks each exact message, and a last test checks the 1 MiB value-data
 * limit at its boundary. Comparisons are byte for byte on name, type and data.
 */
#include "tools/quarnix-reg/reg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnix::reg {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;

// Compares position by position, so values must also come back in the order they were written.
bool SameValues(const std::vector<RegistryValue>& a, const std::vector<RegistryValue>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data) return false;
  }
  return true;
}

// The values cover each branch of AppendValueLine: plain text; text with no terminator or an
// embedded zero (hex fallback); a full and a short dword; binary with a zero byte; empty binary;
// 300 bytes, which need continuation lines; a multi-string; an unknown type; and a name that needs
// escapes.
TEST(RegFileTest, EveryValueComesBackByteForByte) {
  std::vector<RegFileKey> keys(2);
  keys[0].root = RegistryRoot::kLocalMachine;
  keys[0].subkey = "SOFTWARE\\Halvorn\\Quarnix";
  keys[0].values = {
      {"", platform::kRegSz, platform::StringData("default")},
      {"InstallationPath", platform::kRegSz, platform::StringData("C:\\Quarnix \"new\"")},
      {"Empty", platform::kRegSz, platform::StringData("")},
      {"NoTerminator", platform::kRegSz, "abc"},
      {"Embedded", platform::kRegSz, std::string("a\0b\0", 4)},
      {"EnableSentrel", platform::kRegDword, platform::DwordData(4294967295u)},
      {"ShortDword", platform::kRegDword, "\x01\x02"},
      {"LoginPassword", platform::kRegBinary, std::string("\x41\x42\x00\x43", 4)},
      {"NoBytes", platform::kRegBinary, ""},
      {"Long", platform::kRegBinary, std::string(300, '\xab')},
      {"Multi", platform::kRegMultiSz, std::string("a\0b\0\0", 5)},
      {"Odd type", 0x1234, "x"},
      {"name with \\ and \"", platform::kRegSz, platform::StringData("x")},
  };
  // A second key with no subkey and no values checks the root-only [path] line and that a key with
  // no values survives.
  keys[1].root = RegistryRoot::kClassesRoot;
  keys[1].subkey = "";
  const std::string text = FormatRegFile(keys);
  // The first line must be the header exactly.
  EXPECT_EQ(text.substr(0, text.find('\n')), "Windows Registry Editor Version 5.00");
  EXPECT_NE(text.find("\n\"EnableSentrel\"=dword:ffffffff\n"), std::string::npos);
  EXPECT_NE(text.find("\n\"LoginPassword\"=hex:41,42,00,43\n"), std::string::npos);
  EXPECT_NE(text.find("\n@=\"default\"\n"), std::string::npos);
  // Unescaped, the expected line is "InstallationPath"="C:\\Quarnix \"new\"": each backslash and
  // quote of the value is escaped once.
  EXPECT_NE(text.find("\n\"InstallationPath\"=\"C:\\\\Quarnix \\\"new\\\"\"\n"), std::string::npos);
  // Every line of the file, including the continued hex lines of the 300-byte value, must stay
  // within 80 characters.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << "line too long: " << text.substr(start, end - start);
  }

  std::vector<RegFileKey> parsed;
  std::string error;
  ASSERT_TRUE(ParseRegFile(text, &parsed, &error)) << error;
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].root, RegistryRoot::kLocalMachine);
  EXPECT_EQ(parsed[0].subkey, "SOFTWARE\\Halvorn\\Quarnix");
  // This single check proves that every value, hex(N) fallbacks included, came back unchanged.
  EXPECT_TRUE(SameValues(parsed[0].values, keys[0].values));
  EXPECT_EQ(parsed[1].root, RegistryRoot::kClassesRoot);
  EXPECT_EQ(parsed[1].subkey, "");
}

// The input mixes CRLF, a UTF-8 mark, a comment, a lower-case root name, spaces around "=",
// upper-case hex and a hex list continued after ",\".
TEST(RegFileTest, ReadsTheFormsOtherWritersUse) {
  // CRLF line ends, a UTF-8 byte-order mark, comments, short dwords, upper-case hex, spaces.
  const std::string content =
      "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n"
      "; a comment\r\n"
      "[hkey_current_user\\Software\\Test]\r\n"
      "\"Small\" = dword:1F\r\n"
      "\"Bytes\"=hex:0A, FF,\\\r\n"
      "   10\r\n";
  std::vector<RegFileKey> keys;
  std::string error;
  ASSERT_TRUE(ParseRegFile(content, &keys, &error)) << error;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].root, RegistryRoot::kCurrentUser);
  // dword:1F must read as 31, and the continued list as the three bytes 0a, ff and 10.
  EXPECT_TRUE(SameValues(keys[0].values, {{"Small", platform::kRegDword, platform::DwordData(31)},
                                          {"Bytes", platform::kRegBinary, "\x0a\xff\x10"}}));

  // regedit's own files are UTF-16LE with a byte-order mark.
  const std::u16string wide =
      u"Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\S]\r\n\"A\"=\"b\"\r\n";
  // Writes each UTF-16 code unit low byte first after the mark, the order DecodeContent puts back
  // together.
  std::string utf16 = "\xff\xfe";
  for (char16_t c : wide) {
    utf16.push_back(static_cast<char>(c & 0xff));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  // keys still holds the first result; ParseRegFile clears it, so exactly one key is expected.
  ASSERT_TRUE(ParseRegFile(utf16, &keys, &error)) << error;
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_TRUE(SameValues(keys[0].values, {{"A", platform::kRegSz, platform::StringData("b")}}));
}

// Each case must fail with its exact message and leave keys empty. Only file-level errors, such as
// the empty file, the zero byte and odd UTF-16, lack a line number.
TEST(RegFileTest, MalformedFilesAreRefusedWithTheirLine) {
  const std::string header = "Windows Registry Editor Version 5.00\n";
  const std::string key = header + "[HKEY_LOCAL_MACHINE\\K]\n";
  struct Case {
    const char* name;
    std::string content;
    std::string error;
  };
  const Case cases[] = {
      {"empty file", "", "the file is empty"},
      {"blank file", "\n\n  \n", "the file is empty"},
      {"wrong header", "REGEDIT4\n[HKEY_USERS\\A]\n",
       "line 1: the file does not begin with \"Windows Registry Editor Version 5.00\""},
      {"value before key", header + "\"A\"=\"b\"\n",
       "line 2: a value comes before the first [key] line"},
      {"unclosed key", header + "[HKEY_LOCAL_MACHINE\\K\n",
       "line 2: a [key] line does not end with \"]\""},
      {"unknown root", header + "[HKLM\\K]\n", "line 2: unknown root key in [HKLM\\K]"},
      {"empty key", header + "[]\n", "line 2: unknown root key in []"},
      {"empty name inside path", header + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n",
       "line 2: the key path [HKEY_LOCAL_MACHINE\\A\\\\B] has an empty name or a name longer "
       "than 255 bytes"},
      {"key name too long", header + "[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n",
       "line 2: the key path [HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') +
           "] has an empty name or a name longer than 255 bytes"},
      {"deleting a key", header + "[-HKEY_LOCAL_MACHINE\\K]\n",
       "line 2: deleting keys is not supported"},
      {"deleting a value", key + "\"A\"=-\n", "line 3: deleting values is not supported"},
      {"unquoted name", key + "A=\"b\"\n",
       "line 3: a value line does not begin with a quoted name or \"@\""},
      {"unclosed name", key + "\"A=\"b\n", "line 3: \"=\" is missing after the value name"},
      {"name cut short", key + "\"A\\\"\n", "line 3: a quoted text is not closed on its line"},
      {"name too long", key + "\"" + std::string(16384, 'n') + "\"=\"b\"\n",
       "line 3: the value name is longer than 16383 bytes"},
      {"missing equals", key + "\"A\" \"b\"\n", "line 3: \"=\" is missing after the value name"},
      {"unclosed text", key + "\"A\"=\"b\n", "line 3: a quoted text is not closed on its line"},
      {"text then junk", key + "\"A\"=\"b\"c\n", "line 3: text follows the closing quote"},
      {"unknown escape", key + "\"A\"=\"c:\\temp\"\n",
       "line 3: unknown escape \"\\t\" in a quoted text"},
      {"dword too long", key + "\"A\"=dword:123456789\n", "line 3: dword: needs 1 to 8 hex digits"},
      {"dword empty", key + "\"A\"=dword:\n", "line 3: dword: needs 1 to 8 hex digits"},
      {"dword not hex", key + "\"A\"=dword:0000000g\n", "line 3: dword: needs 1 to 8 hex digits"},
      {"hex byte too wide", key + "\"A\"=hex:414\n", "line 3: \"414\" is not a hex byte"},
      {"hex not hex", key + "\"A\"=hex:zz\n", "line 3: \"zz\" is not a hex byte"},
      {"hex empty item", key + "\"A\"=hex:41,,42\n", "line 3: an empty item in a hex list"},
      {"hex trailing comma", key + "\"A\"=hex:41,\n", "line 3: an empty item in a hex list"},
      {"hex bad type", key + "\"A\"=hex(x):41\n",
       "line 3: hex(N): needs a type of 1 to 8 hex digits"},
      {"hex unclosed type", key + "\"A\"=hex(2:41\n",
       "line 3: hex(N): needs a type of 1 to 8 hex digits"},
      {"hex continues past the end", key + "\"A\"=hex:41,\\\n",
       "line 4: a hex list continues past the end of the file"},
      {"bad continuation line", key + "\"A\"=hex:41,\\\n  4g\n",
       "line 4: \"4g\" is not a hex byte"},
      {"unknown data", key + "\"A\"=qword:1\n",
       "line 3: the value data is not \"text\", dword:, hex: or hex(N):"},
      {"zero byte", key + std::string("\"A\"=\"b\0\"\n", 8),
       "the file holds a zero byte: it is not a registry text file"},
      {"odd UTF-16", "\xff\xfe\x41", "the UTF-16 file ends in the middle of a character"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<RegFileKey> keys;
    std::string error;
    // The fresh keys vector is empty to begin with, so the empty check tests only that nothing was
    // added.
    EXPECT_FALSE(ParseRegFile(test.content, &keys, &error));
    EXPECT_EQ(error, test.error);
    EXPECT_TRUE(keys.empty());
  }
}

// The hex list is built on one line with exactly kMaxValueData bytes: "00" followed by
// kMaxValueData - 1 items ",00".
TEST(RegFileTest, ValueDataIsLimitedToOneMebibyte) {
  std::string content = "Windows Registry Editor Version 5.00\n[HKEY_USERS\\K]\n\"A\"=hex:00";
  for (std::size_t i = 1; i < kMaxValueData; ++i) content += ",00";
  std::vector<RegFileKey> keys;
  std::string error;
  // The line feed is added only here, so the same text, with one more item, serves the failing
  // case.
  ASSERT_TRUE(ParseRegFile(content + "\n", &keys, &error)) << error;
  EXPECT_EQ(keys[0].values[0].data.size(), kMaxValueData);
  // One byte over the limit must fail; the error names the value's line.
  EXPECT_FALSE(ParseRegFile(content + ",00\n", &keys, &error));
  EXPECT_EQ(error, "line 3: the value data is larger than 1 MiB");
}

}  // namespace
}  // namespace quarnix::reg
