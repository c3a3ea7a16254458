#include "platform/profile/ini_text.h"

#include <cstring>
#include <optional>
#include <unordered_set>

#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

struct IniLine {
  enum class Kind { kBlank, kComment, kSection, kEntry, kText };
  Kind kind;
  std::string_view text;   // the line, trimmed
  std::string_view name;   // the section name or the key, trimmed
  std::string_view value;  // what follows an entry's "=", trimmed only by the read that wants it
  size_t begin;            // offset of the line's first byte
  size_t content_end;      // offset where its line ending starts
  size_t end;              // offset after its line ending
};

using Kind = IniLine::Kind;

// Where the first line begins: after the byte-order mark, which belongs to no line.
size_t FirstLineBegin(std::string_view content) {
  return content.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
}

// The line that begins at `begin`, split and trimmed.
IniLine LineAt(std::string_view content, size_t begin) {
  const void* newline = std::memchr(content.data() + begin, '\n', content.size() - begin);
  const size_t content_end =
      newline ? static_cast<size_t>(static_cast<const char*>(newline) - content.data())
              : content.size();
  size_t text_end = content_end;
  if (text_end > begin && content[text_end - 1] == '\r') --text_end;
  IniLine line{Kind::kBlank, TrimView(content.substr(begin, text_end - begin)), {}, {},
               begin, text_end, newline ? content_end + 1 : content_end};
  if (line.text.empty()) {
    line.kind = Kind::kBlank;
  } else if (line.text.front() == ';') {
    line.kind = Kind::kComment;
  } else if (line.text.front() == '[') {
    line.kind = Kind::kSection;
    const size_t close = line.text.find(']');
    line.name = TrimView(line.text.substr(1, close == std::string_view::npos ? close : close - 1));
  } else if (const size_t equals = line.text.find('='); equals != std::string_view::npos) {
    line.kind = Kind::kEntry;
    line.name = TrimView(line.text.substr(0, equals));
    line.value = line.text.substr(equals + 1);
  } else {
    line.kind = Kind::kText;
  }
  return line;
}

// Calls `visit(const IniLine&)` for every line from the one that begins at `begin` on, up to
// the next section header (excluded); `visit` returns false to stop.
template <typename Visitor>
void ForEachLineBeforeHeader(std::string_view content, size_t begin, Visitor&& visit) {
  while (begin < content.size()) {
    const IniLine line = LineAt(content, begin);
    if (line.kind == Kind::kSection || !visit(line)) return;
    begin = line.end;
  }
}

// A section header as seen while passing over sections: where its line begins, its name, and
// where the search for the next header goes on. The rest of its line is split only when the
// section is wanted.
struct Header {
  size_t begin;
  std::string_view name;  // trimmed
  size_t name_end;
};

// The next section header from `from` on. Only the bytes around each "[" are looked at: a "["
// opens a header when nothing but blanks lies between it and the start of its line, so the
// lines in between are passed over without being split or trimmed.
std::optional<Header> NextHeader(std::string_view content, size_t from) {
  const size_t first_line = FirstLineBegin(content);
  while (from < content.size()) {
    const void* found = std::memchr(content.data() + from, '[', content.size() - from);
    if (!found) return std::nullopt;
    const size_t bracket = static_cast<size_t>(static_cast<const char*>(found) - content.data());
    size_t begin = bracket;
    while (begin > first_line && content[begin - 1] != '\n' && IsTrimmable(content[begin - 1])) {
      --begin;
    }
    from = bracket + 1;
    if (begin == first_line || content[begin - 1] == '\n') {
      // The name runs to "]", or to the end of the line when there is none.
      size_t name_end = from;
      while (name_end < content.size() && content[name_end] != ']' && content[name_end] != '\n') {
        ++name_end;
      }
      return Header{begin, TrimView(content.substr(from, name_end - from)), name_end};
    }
  }
  return std::nullopt;
}

// Calls `visit(const Header&)` for every section header in order; `visit` returns false to
// stop.
template <typename Visitor>
void ForEachHeader(std::string_view content, Visitor&& visit) {
  for (std::optional<Header> header = NextHeader(content, FirstLineBegin(content));
       header && visit(*header); header = NextHeader(content, header->name_end)) {
  }
}

// The header line of the first section of that name.
std::optional<IniLine> FindSection(std::string_view content, std::string_view section) {
  std::optional<IniLine> found;
  ForEachHeader(content, [&](const Header& header) {
    if (EqualsNoCase(header.name, section)) found = LineAt(content, header.begin);
    return !found;
  });
  return found;
}

// Calls `visit` for each line after the header of the first section of that name, up to the
// next header; `visit` returns false to stop.
template <typename Visitor>
void ForEachLineInSection(std::string_view content, std::string_view section, Visitor&& visit) {
  if (const std::optional<IniLine> header = FindSection(content, section)) {
    ForEachLineBeforeHeader(content, header->end, visit);
  }
}

// Where the first section of a name lies, and the first line of a key in it.
struct Location {
  bool section_found = false;
  size_t insert_at = 0;  // after the header or the section's last entry or text line
  bool insert_needs_break = false;  // that line ends the text without a line break
  bool key_found = false;
  IniLine key_line{};
};

Location Locate(std::string_view content, std::string_view section, std::string_view key) {
  Location where;
  const std::optional<IniLine> header = FindSection(content, section);
  if (!header) return where;
  where.section_found = true;
  // Only "\n" ends a line: a last line that ends in a lone "\r" still needs a break, or the
  // new entry would join it.
  const auto insert_after = [&where, content](const IniLine& line) {
    where.insert_at = line.end;
    where.insert_needs_break = content[line.end - 1] != '\n';
  };
  insert_after(*header);
  ForEachLineBeforeHeader(content, header->end, [&](const IniLine& line) {
    if (line.kind == Kind::kEntry || line.kind == Kind::kText) insert_after(line);
    if (!where.key_found && line.kind == Kind::kEntry && !key.empty() &&
        EqualsNoCase(line.name, key)) {
      where.key_found = true;
      where.key_line = line;
    }
    return true;
  });
  return where;
}

std::string_view LineEndingOf(std::string_view content) {
  const size_t newline = content.find('\n');
  if (newline == std::string_view::npos) return "\r\n";
  return newline > 0 && content[newline - 1] == '\r' ? "\r\n" : "\n";
}

// The text with a line break after its last line, ready for lines to be appended.
std::string WithFinalBreak(std::string_view content) {
  std::string result(content);
  const bool only_mark = content == kUtf8ByteOrderMark;
  if (!content.empty() && !only_mark && content.back() != '\n') result += LineEndingOf(content);
  return result;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> IniSectionNames(std::string_view content) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  ForEachHeader(content, [&](const Header& header) {
    if (seen.insert(FoldAscii(header.name)).second) names.emplace_back(header.name);
    return true;
  });
  return names;
}

std::vector<std::string> IniSectionLines(std::string_view content, std::string_view section) {
  std::vector<std::string> lines;
  ForEachLineInSection(content, section, [&](const IniLine& line) {
    if (line.kind == Kind::kEntry || line.kind == Kind::kText) lines.emplace_back(line.text);
    return true;
  });
  return lines;
}

std::string IniValue(std::string_view content, std::string_view section, std::string_view key) {
  std::string_view value;
  ForEachLineInSection(content, section, [&](const IniLine& line) {
    if (line.kind != Kind::kEntry || !EqualsNoCase(line.name, key)) return true;
    value = TrimView(line.value);
    return false;
  });
  return std::string(value);
}

std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
  const Location where = Locate(content, section, key);
  const std::string_view eol = LineEndingOf(content);
  std::string result;
  if (where.key_found) {
    // The stored key keeps its spelling: the site name is the key text as first written.
    const IniLine& line = where.key_line;
    result.reserve(content.size() + value.size());
    result.append(content.substr(0, line.begin));
    result.append(line.name).append("=").append(value);
    result.append(content.substr(line.content_end));
  } else if (where.section_found) {
    result.append(content.substr(0, where.insert_at));
    if (where.insert_needs_break) result.append(eol);
    result.append(key).append("=").append(value).append(eol);
    result.append(content.substr(where.insert_at));
  } else {
    result = WithFinalBreak(content);
    result.append("[").append(section).append("]").append(eol);
    result.append(key).append("=").append(value).append(eol);
  }
  return result;
}

std::string DeleteIniKey(std::string_view content, std::string_view section, std::string_view key) {
  std::string result;
  size_t copied = 0;
  ForEachLineInSection(content, section, [&](const IniLine& line) {
    if (line.kind == Kind::kEntry && EqualsNoCase(line.name, key)) {
      result.append(content.substr(copied, line.begin - copied));
      copied = line.end;
    }
    return true;
  });
  result.append(content.substr(copied));
  return result;
}

std::string AddIniSection(std::string_view content, std::string_view section) {
  if (Locate(content, section, {}).section_found) return std::string(content);
  std::string result = WithFinalBreak(content);
  result.append("[").append(section).append("]").append(LineEndingOf(content));
  return result;
}

std::string DeleteIniSection(std::string_view content, std::string_view section) {
  std::string result;
  size_t copied = 0;
  bool inside = false;
  ForEachHeader(content, [&](const Header& header) {
    const bool starts = EqualsNoCase(header.name, section);
    if (starts && !inside) result.append(content.substr(copied, header.begin - copied));
    if (!starts && inside) copied = header.begin;
    inside = starts;
    return true;
  });
  if (!inside) result.append(content.substr(copied));
  return result;
}

bool IsWritableSectionName(std::string_view section) {
  return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view key) {
  const std::string_view name = TrimView(key);
  return !name.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         name.front() != '[' && name.front() != ';';
}

bool IsWritableValue(std::string_view value) { return !HasLineBreak(value); }

}  // namespace quarnix::platform
