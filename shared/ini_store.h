// IniStore: access to the policy INI files with trimmed results, and the comma lists that give
// the policy values their meaning. Stateless: every operation goes to the file, so a change
// made by one process is seen by the next call of any other.
//
// Reads never fail: a missing file, section or key reads as empty. Writes return "" on
// success and the system's error text otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile.h"

namespace quarnix::shared {

using TextList = std::vector<std::string>;

class IniStore {
 public:
  // The file's section names, each once, in file order.
  static TextList GetSectionNames(std::string_view file);
  // The lines of the section ("key=value" as stored, trimmed; comment and blank lines left
  // out), in file order.
  static TextList GetSectionLines(std::string_view file, std::string_view section);
  // The value, trimmed; "" when the file, section or key does not exist.
  static std::string GetValue(std::string_view file, std::string_view section,
                              std::string_view key);

  // Adds an empty section unless one of that name exists in any letter case.
  static std::string CreateSection(std::string_view file, std::string_view section);
  // Writes a non-empty value; an empty value deletes the key (DeleteKey).
  static std::string SetValue(std::string_view file, std::string_view section,
                              std::string_view key, std::string_view value);
  // SetValue for each entry in order, written to the file at once; an entry that cannot be
  // written ends the batch there, with the entries before it written.
  using Entry = platform::ProfileEntry;  // section, key, value
  static std::string SetValues(std::string_view file, const std::vector<Entry>& entries);
  // Deletes the key, and the section as well when no line is left in it.
  static std::string DeleteKey(std::string_view file, std::string_view section,
                               std::string_view key);
  static std::string DeleteSection(std::string_view file, std::string_view section);

  // White space (space, tab, line feed, vertical tab, form feed, carriage return) removed
  // from both ends.
  static std::string TrimText(std::string_view text);
  // The trimmed items between separators: adjacent separators give an empty item, a
  // separator at the very end adds none, and "" gives no item.
  static TextList SplitList(std::string_view text, char separator);
  // For each line with "=", the trimmed text before / after its first "="; others skipped.
  static TextList KeysOf(const TextList& lines);
  static TextList ValuesOf(const TextList& lines);
  // Whether some item equals the name, ASCII letters folded.
  static bool ListContains(const TextList& items, std::string_view name);

  // Comma lists: items separated by ",", trimmed, compared whole and without case; the name
  // looked for is taken as it is. The suite's writers join items with "," and no blank.
  static bool CommaListContains(std::string_view comma_list, std::string_view name);
  // The list with ",name" appended, or the name alone for an empty list; unchanged, blanks
  // included, when an item equals the name already.
  static std::string ListAdd(std::string_view comma_list, std::string_view name);
  // The trimmed items that do not equal the name, joined with ","; "" when none is left.
  static std::string ListRemove(std::string_view comma_list, std::string_view name);
};

}  // namespace quarnix::shared
