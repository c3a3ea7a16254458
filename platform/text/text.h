// Text helpers every module shares: UTF-8 <-> UTF-16 at the automation boundary,
// the one ASCII case-folding rule for names, and the suite's trimming.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// Invalid sequences become U+FFFD; the conversion never fails.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Names compare with ASCII letters folded; every other byte compares exactly.
char FoldAscii(char c);
std::string FoldAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, on folded bytes taken as unsigned.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view end);

// The suite trims space, tab, line feed, vertical tab, form feed and carriage return.
bool IsTrimmable(char c);
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

// A text made safe for one line of a log: every control byte (below 0x20, and 0x7f) becomes
// "\r", "\n", "\t" or "\xHH", and a backslash "\\", so that what a visitor or a page wrote
// can neither start a line of its own nor pass for an escape.
std::string EscapeForLog(std::string_view text);

}  // namespace quarnix::platform
