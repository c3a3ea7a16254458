// The INI format on bytes, without any file: one pass over the text finds sections, keys and
// values; edits splice the text so every line they do not touch (comments, unknown lines,
// line endings, a UTF-8 byte-order mark) stays byte for byte.
//
// Rules, as the Windows profile functions apply them: section names and keys compare without
// ASCII case; keys, values and names are trimmed; when a section or a key appears twice the
// first one is the one that reads see and writes change. Lines starting with ";" are comments;
// a section line without "=" is kept and listed but names no key. A line whose first byte
// other than blanks is "[" is a section header, "]" and what follows it optional.
//
// Reads look only for headers while they pass over sections they do not want, so a read costs
// little more than a scan of the text for "[" plus the work inside the one section it reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads. Every result is trimmed; a missing section or key gives the empty result.
std::vector<std::string> IniSectionNames(std::string_view content);
// The entry and text lines of the first section of that name, trimmed.
std::vector<std::string> IniSectionLines(std::string_view content, std::string_view section);
std::string IniValue(std::string_view content, std::string_view section, std::string_view key);

// Edits: return the new content (equal to the old when nothing changes). New lines take the
// line ending of the text's first line, CRLF in a text that has none.
std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);
// Removes every line of that key from the first section of that name.
std::string DeleteIniKey(std::string_view content, std::string_view section, std::string_view key);
// Appends an empty section when none of that name exists.
std::string AddIniSection(std::string_view content, std::string_view section);
// Removes every section of that name with all its lines.
std::string DeleteIniSection(std::string_view content, std::string_view section);

// Whether a name or value can be written without changing the file's structure: no line
// breaks anywhere, no "]" in a section name, and a key that is not empty, has no "=" and does
// not begin like a section or comment line.
bool IsWritableSectionName(std::string_view section);
bool IsWritableKey(std::string_view key);
bool IsWritableValue(std::string_view value);

}  // namespace quarnix::platform
