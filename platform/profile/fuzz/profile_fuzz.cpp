// libFuzzer target: arbitrary bytes read as an INI file, then written to and read back.
//
// Reads: every section's entries read one by one must give what the section's lines say (the
// first entry of a key wins). Writes: setting a key (the first one of the first section, and a
// new one in a new section) must make it read back as written, leave every other entry's value
// and the list of sections as they were, and deleting it again must make it read as empty. The
// file functions must agree byte for byte with the text functions they are built on.
// Beyond the sanitizers' findings the target stops on any of these disagreements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/ini_text.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"

namespace {

namespace fs = std::filesystem;
namespace p = quarnix::platform;

// Enough entries to see every kind of line; the checks cost the square of it.
constexpr std::size_t kMaxEntriesChecked = 64;
constexpr std::string_view kWritten = "written value";

struct Entry {
  std::string section;
  std::string key;
  std::string value;
};

// The entries as the section lines show them, the first of each key in each section.
std::vector<Entry> EntriesOf(std::string_view content, const std::vector<std::string>& sections) {
  std::vector<Entry> entries;
  for (const std::string& section : sections) {
    std::vector<Entry> own;
    for (const std::string& line : p::IniSectionLines(content, section)) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      Entry entry{section, p::Trim(line.substr(0, equals)), p::Trim(line.substr(equals + 1))};
      bool seen = false;
      for (const Entry& earlier : own) seen = seen || p::EqualsNoCase(earlier.key, entry.key);
      if (!seen) own.push_back(entry);
    }
    entries.insert(entries.end(), own.begin(), own.end());
    if (entries.size() >= kMaxEntriesChecked) break;
  }
  if (entries.size() > kMaxEntriesChecked) entries.resize(kMaxEntriesChecked);
  return entries;
}

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckReads(std::string_view content, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    Require(p::IniValue(content, entry.section, entry.key) == entry.value);
  }
}

// Every entry but `section`/`key` reads as before in `changed`.
void CheckOthersKept(std::string_view changed, const std::vector<Entry>& entries,
                     std::string_view section, std::string_view key) {
  for (const Entry& entry : entries) {
    if (p::EqualsNoCase(entry.section, section) && p::EqualsNoCase(entry.key, key)) continue;
    Require(p::IniValue(changed, entry.section, entry.key) == entry.value);
  }
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& each : names) {
    if (p::EqualsNoCase(each, name)) return true;
  }
  return false;
}

void CheckSetAndDelete(std::string_view content, const std::vector<std::string>& sections,
                       const std::vector<Entry>& entries, std::string_view section,
                       std::string_view key) {
  if (!p::IsWritableSectionName(section) || !p::IsWritableKey(key)) return;
  const std::string set = p::SetIniValue(content, section, key, kWritten);
  Require(p::IniValue(set, section, key) == kWritten);
  CheckOthersKept(set, entries, section, key);
  std::vector<std::string> expected_sections = sections;
  if (!Contains(sections, section)) expected_sections.emplace_back(p::Trim(section));
  Require(p::IniSectionNames(set) == expected_sections);

  const std::string deleted = p::DeleteIniKey(set, section, key);
  Require(p::IniValue(deleted, section, key).empty());
  CheckOthersKept(deleted, entries, section, key);

  const std::string without = p::DeleteIniSection(set, section);
  Require(!Contains(p::IniSectionNames(without), section));
  for (const Entry& entry : entries) {
    if (!p::EqualsNoCase(entry.section, section)) {
      Require(p::IniValue(without, entry.section, entry.key) == entry.value);
    }
  }
}

const fs::path& ScratchFile() {
  static const fs::path path = [] {
    const fs::path folder =
        fs::temp_directory_path() / ("quarnix-ini-fuzz-" + std::to_string(std::random_device()()));
    fs::create_directories(folder);
    return folder / "Fuzz.ini";
  }();
  return path;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file functions on the same text: the same reads, and a write that leaves what the text
// function returns.
void CheckFile(std::string_view content, const std::vector<std::string>& sections,
               std::string_view section, std::string_view key) {
  const fs::path& file = ScratchFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  Require(p::GetProfileSectionNames(file.string()) == sections);
  Require(p::GetProfileString(file.string(), section, key) == p::IniValue(content, section, key));
  if (!p::IsWritableSectionName(section) || !p::IsWritableKey(key)) return;
  Require(p::WriteProfileString(file.string(), section, key, kWritten) == 0);
  Require(ReadAll(file) == p::SetIniValue(content, section, key, kWritten));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> sections = p::IniSectionNames(content);
  const std::vector<Entry> entries = EntriesOf(content, sections);
  CheckReads(content, entries);

  // An existing key when there is one, and always a new key in a new section.
  const std::string section = sections.empty() ? "Fuzz" : sections.front();
  std::string key = "Added";
  for (const Entry& entry : entries) {
    if (entry.section == section) {
      key = entry.key;
      break;
    }
  }
  CheckSetAndDelete(content, sections, entries, section, key);
  CheckSetAndDelete(content, sections, entries, "Fuzz Section", "Fuzz Key");
  CheckFile(content, sections, section, key);
  return 0;
}
