/*
 * Does the INI reads and edits behind the policy-file methods, each working from an already
 * prepared BoxState. Reads go straight to IniStore, and a missing file, section or key gives empty
 * results. Writes and section deletes first pass the site registry's rules and only then change
 * the file, through WriteChecked or IniStore.
 */
#include "admin_component/policy_file_work.h"

#include "admin_component/site_entry_rule.h"
#include "platform/text/text.h"
#include "shared/ini_store.h"
#include "shared/write_checked.h"

namespace quarnix::admin {

using shared::IniStore;

std::vector<std::string> ReturnValuesWork(const BoxState& state) {
  return IniStore::SplitList(IniStore::GetValue(state.file_name, state.section, state.key), ',');
}

void GetAllSectionKeysWork(const BoxState& state, std::vector<std::string>* keys,
                           std::vector<std::string>* values) {
  const shared::TextList lines = IniStore::GetSectionLines(state.file_name, state.section);
  *keys = IniStore::KeysOf(lines);
  *values = IniStore::ValuesOf(lines);
}

std::string ReturnValueWork(const BoxState& state) {
  return IniStore::GetValue(state.file_name, state.section, state.key);
}

std::string ReturnKeyWork(const BoxState& state) {
  for (const std::string& line : IniStore::GetSectionLines(state.file_name, state.section)) {
    // Lines without "=", such as comments or stray text, are skipped.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string line_value = IniStore::TrimText(std::string_view(line).substr(equals + 1));
    // The stored value must begin state.value, not the reverse: "/srv/sites/blog" matches
    // "/srv/sites/blog/2024/post.asp", and an empty stored value matches any text.
    if (platform::StartsWithNoCase(state.value, line_value)) return line;
  }
  return "";
}

std::string NormalisedPolicyValue(std::string_view value) {
  // Any value beginning with All in any case, such as "ALLOW" or "all, Zip", becomes exactly
  // "All".
  return platform::StartsWithNoCase(value, "All") ? "All" : std::string(value);
}

std::string WriteWork(const BoxState& state, std::int16_t overwrite_flag) {
  // A refusal from the site rules returns before WriteChecked, so the file is left untouched.
  if (std::string refusal = CheckSiteWrite(state.file_name, state.section, state.key, state.value);
      !refusal.empty()) {
    return refusal;
  }
  return shared::WriteChecked(state.file_name, state.section, state.key, state.value,
                              overwrite_flag, shared::CheckedWriteWording::kAdministration);
}

std::string DeleteWork(const BoxState& state) {
  return IniStore::DeleteKey(state.file_name, state.section, state.key);
}

std::string DeleteSectionWork(const BoxState& state) {
  if (std::string refusal = CheckSiteSectionDelete(state.file_name, state.section);
      !refusal.empty()) {
    return refusal;
  }
  return IniStore::DeleteSection(state.file_name, state.section);
}

}  // namespace quarnix::admin
