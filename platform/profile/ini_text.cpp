#include "platform/profile/ini_text.h"

#include <unordered_set>

namespace quarnix::platform {
namespace {

using Kind = IniLine::Kind;

// Calls `visit` for each line after the header of the first section of that name, up to the
// next header; `visit` returns false to stop.
template <typename Visitor>
void ForEachLineInSection(std::string_view content, std::string_view section, Visitor&& visit) {
  bool inside = false;
  ForEachIniLine(content, [&](const IniLine& line) {
    if (line.kind == Kind::kSection) {
      if (inside) return false;
      inside = EqualsNoCase(line.name, section);
      return true;
    }
    return !inside || visit(line);
  });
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
  bool inside = false;
  ForEachIniLine(content, [&](const IniLine& line) {
    if (line.kind == Kind::kSection) {
      if (inside) return false;
      inside = EqualsNoCase(line.name, section);
    }
    if (!inside) return true;
    if (line.kind == Kind::kSection || line.kind == Kind::kEntry || line.kind == Kind::kText) {
      where.section_found = true;
      where.insert_at = line.end;
      where.insert_needs_break = line.end == line.content_end;
    }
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
  ForEachIniLine(content, [&](const IniLine& line) {
    if (line.kind == Kind::kSection && seen.insert(FoldAscii(line.name)).second) {
      names.emplace_back(line.name);
    }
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
    value = line.value;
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
  ForEachIniLine(content, [&](const IniLine& line) {
    if (line.kind == Kind::kSection) {
      const bool starts = EqualsNoCase(line.name, section);
      if (starts && !inside) result.append(content.substr(copied, line.begin - copied));
      if (!starts && inside) copied = line.begin;
      inside = starts;
    }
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
