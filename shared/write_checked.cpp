#include "shared/write_checked.h"

#include "platform/text/text.h"
#include "shared/ini_store.h"

namespace quarnix::shared {
namespace {

std::string NameMessage(std::string_view key, CheckedWriteWording wording) {
  std::string message = "Quarnix Sentrel with name ";
  message.append(key);
  message.append(wording == CheckedWriteWording::kAdministration
                     ? " already exist, please supply another name"
                     : " already exist. Please supply another name");
  return message;
}

std::string PathMessage(std::string_view key, std::string_view other,
                        CheckedWriteWording wording) {
  std::string message = "Path for the Quarnix Sentrel ";
  message.append(key).append(" conflict with Quarnix Sentrel ").append(other);
  message.append(wording == CheckedWriteWording::kAdministration
                     ? ", please supply a different path"
                     : ". Please supply a different path");
  return message;
}

// Text overlap without regard to folder boundaries: the shorter is a prefix of the longer.
// Stricter than the gate's own boundary rule, so it never lets an overlap through.
bool Overlaps(std::string_view a, std::string_view b) {
  return a.size() < b.size() ? platform::StartsWithNoCase(b, a)
                             : platform::StartsWithNoCase(a, b);
}

}  // namespace

std::string WriteChecked(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value, std::int16_t refuse_existing,
                         CheckedWriteWording wording) {
  std::string message = IniStore::CreateSection(file, section);
  if (!message.empty()) return message;

  // Names and folders are judged as reads will see them, trimmed, so that blanks around them
  // hide neither a taken name nor an overlapping folder. A site's own line is still recognised
  // by the key exactly as given: the write would not replace that line for a key with blanks.
  const std::string_view stored_key = platform::TrimView(key);
  const std::string_view stored_value = platform::TrimView(value);
  const TextList lines = IniStore::GetSectionLines(file, section);
  const TextList keys = IniStore::KeysOf(lines);
  if (refuse_existing != 0 && IniStore::ListContains(keys, stored_key)) {
    return NameMessage(key, wording);
  }
  if (platform::EqualsNoCase(section, "Path")) {
    const TextList values = IniStore::ValuesOf(lines);
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) {
      if (platform::EqualsNoCase(keys[i], key)) continue;
      if (Overlaps(stored_value, values[i])) return PathMessage(key, keys[i], wording);
    }
  }
  return IniStore::SetValue(file, section, key, value);
}

}  // namespace quarnix::shared
