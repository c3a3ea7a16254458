// The INI format on bytes, without any file: one pass over the text finds sections, keys and
// values; edits splice the text so every line they do not touch (comments, unknown lines,
// line endings, a UTF-8 byte-order mark) stays byte for byte.
//
// Rules, as the Windows profile functions apply them: section names and keys compare without
// ASCII case; keys, values and names are trimmed; when a section or a key appears twice the
// first one is the one that reads see and writes change. Lines starting with ";" are comments;
// a section line without "=" is kept and listed but names no key.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace quarnix::platform {

struct IniLine {
  enum class Kind { kBlank, kComment, kSection, kEntry, kText };
  Kind kind;
  std::string_view text;   // the line, trimmed
  std::string_view name;   // the section name or the key, trimmed
  std::string_view value;  // an entry's value, trimmed
  size_t begin;            // offset of the line's first byte
  size_t content_end;      // offset where its line ending starts
  size_t end;              // offset after its line ending
};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Calls `visit(const IniLine&)` for every line in order; `visit` returns false to stop.
template <typename Visitor>
void ForEachIniLine(std::string_view content, Visitor&& visit) {
  size_t at = content.substr(0, 3) == kUtf8ByteOrderMark ? 3 : 0;
  while (at < content.size()) {
    const void* newline = std::memchr(content.data() + at, '\n', content.size() - at);
    const size_t content_end =
        newline ? static_cast<size_t>(static_cast<const char*>(newline) - content.data())
                : content.size();
    size_t text_end = content_end;
    if (text_end > at && content[text_end - 1] == '\r') --text_end;
    IniLine line{IniLine::Kind::kBlank, TrimView(content.substr(at, text_end - at)), {}, {},
                 at, text_end, newline ? content_end + 1 : content_end};
    if (line.text.empty()) {
      line.kind = IniLine::Kind::kBlank;
    } else if (line.text.front() == ';') {
      line.kind = IniLine::Kind::kComment;
    } else if (line.text.front() == '[') {
      line.kind = IniLine::Kind::kSection;
      const size_t close = line.text.find(']');
      line.name = TrimView(line.text.substr(1, close == std::string_view::npos ? close : close - 1));
    } else if (const size_t equals = line.text.find('='); equals != std::string_view::npos) {
      line.kind = IniLine::Kind::kEntry;
      line.name = TrimView(line.text.substr(0, equals));
      line.value = TrimView(line.text.substr(equals + 1));
    } else {
      line.kind = IniLine::Kind::kText;
    }
    if (!visit(line)) return;
    at = line.end;
  }
}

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
