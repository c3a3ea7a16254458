/*
 * Thin wrappers over the platform profile calls turn write codes into error text, and string
 * helpers split, trim and edit comma lists. Writes keep a file tidy: an empty value removes its
 * key, and removing the last key removes its section, so SetValue leads to DeleteKey, which can
 * lead to DeleteSection. CreateSection checks the existing names first, so a section present in
 * any letter case is not written again.
 */
#include "shared/ini_store.h"

#include "platform/errors/error_codes.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "shared/system_helpers.h"

namespace quarnix::shared {
namespace {

// Success maps to "", which every writer here returns as its pass value; any other code becomes
// the system's text for it.
std::string MessageFor(int code) {
  return code == platform::kErrorSuccess ? "" : SystemHelpers::ErrorText(code);
}

}  // namespace

TextList IniStore::GetSectionNames(std::string_view file) {
  return platform::GetProfileSectionNames(file);
}

TextList IniStore::GetSectionLines(std::string_view file, std::string_view section) {
  return platform::GetProfileSection(file, section);
}

std::string IniStore::GetValue(std::string_view file, std::string_view section,
                               std::string_view key) {
  return platform::GetProfileString(file, section, key);
}

std::string IniStore::CreateSection(std::string_view file, std::string_view section) {
  // Names are compared through ListContains, so "MYSITE" finds an existing "MySite" and returns ""
  // without writing anything.
  if (ListContains(GetSectionNames(file), section)) return "";
  return MessageFor(platform::CreateProfileSection(file, section));
}

std::string IniStore::SetValue(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view value) {
  // An empty value is never written as "key="; it goes through DeleteKey, which may also drop the
  // section it empties.
  if (value.empty()) return DeleteKey(file, section, key);
  return MessageFor(platform::WriteProfileString(file, section, key, value));
}

std::string IniStore::SetValues(std::string_view file, const std::vector<Entry>& entries) {
  return MessageFor(platform::WriteProfileStrings(file, entries));
}

std::string IniStore::DeleteKey(std::string_view file, std::string_view section,
                                std::string_view key) {
  const int code = platform::DeleteProfileKey(file, section, key);
  if (code != platform::kErrorSuccess) return MessageFor(code);
  // Checked only after a successful key delete: when no line remains the section header goes too,
  // while a section that still has other lines stays.
  if (GetSectionLines(file, section).empty()) return DeleteSection(file, section);
  return "";
}

std::string IniStore::DeleteSection(std::string_view file, std::string_view section) {
  return MessageFor(platform::DeleteProfileSection(file, section));
}

std::string IniStore::TrimText(std::string_view text) { return platform::Trim(text); }

TextList IniStore::SplitList(std::string_view text, char separator) {
  TextList items;
  size_t start = 0;
  // The loop stops once start reaches the end, so a trailing separator adds no empty item ("a,"
  // gives one item) and "" gives none, while ",a" gives "" then "a".
  while (start < text.size()) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      items.push_back(TrimText(text.substr(start)));
      break;
    }
    items.push_back(TrimText(text.substr(start, end - start)));
    start = end + 1;
  }
  return items;
}

TextList IniStore::KeysOf(const TextList& lines) {
  TextList keys;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    // Only the first "=" splits the line, so a value may itself contain "=".
    if (equals != std::string::npos) keys.push_back(TrimText(std::string_view(line).substr(0, equals)));
  }
  return keys;
}

TextList IniStore::ValuesOf(const TextList& lines) {
  TextList values;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values.push_back(TrimText(std::string_view(line).substr(equals + 1)));
  }
  return values;
}

bool IniStore::ListContains(const TextList& items, std::string_view name) {
  for (const std::string& item : items) {
    if (platform::EqualsNoCase(item, name)) return true;
  }
  return false;
}

bool IniStore::CommaListContains(std::string_view comma_list, std::string_view name) {
  return ListContains(SplitList(comma_list, ','), name);
}

std::string IniStore::ListAdd(std::string_view comma_list, std::string_view name) {
  // A list of blanks only counts as empty and is replaced by the name alone.
  if (platform::TrimView(comma_list).empty()) return std::string(name);
  // Containment compares trimmed items without case, so "QelSMTP , qelzip" already holds "QelZIP"
  // and is returned untouched, blanks included.
  if (CommaListContains(comma_list, name)) return std::string(comma_list);
  return std::string(comma_list) + "," + std::string(name);
}

std::string IniStore::ListRemove(std::string_view comma_list, std::string_view name) {
  std::string kept;
  for (const std::string& item : SplitList(comma_list, ',')) {
    // Items are re-added trimmed, so a removal also drops the blanks around the kept items; every
    // case-insensitive match goes, duplicates included.
    if (!platform::EqualsNoCase(item, name)) kept += item + ",";
  }
  if (!kept.empty()) kept.pop_back();  // the "," after the last item
  return kept;
}

}  // namespace quarnix::shared
