// The profile (INI) file functions: what GetPrivateProfile* and WritePrivateProfile* do on
// Windows, on our own reader and writer (platform/profile/ini_text.h holds the format rules).
//
// A missing file reads as empty, and the first write creates file and section. Reads hold a
// shared lock and writes an exclusive one for the whole read-modify-write, and every write
// replaces the file atomically, so concurrent writers lose nothing and a reader never sees a
// half-written file. The locks are taken on the file itself and re-taken when a writer has
// renamed a new file into place meanwhile, so no lock file is left in the folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

// GetPrivateProfileSectionNames: each section name once, in file order.
std::vector<std::string> GetProfileSectionNames(std::string_view file);
// GetPrivateProfileSection: the lines of the first section of that name, trimmed.
std::vector<std::string> GetProfileSection(std::string_view file, std::string_view section);
// GetPrivateProfileString with the empty default.
std::string GetProfileString(std::string_view file, std::string_view section,
                             std::string_view key);

// The writes return a Windows error code. A section name, key or value that would change the
// file's structure (a line break, a "]" in a section name, an empty key or one with "=" or
// starting with "[" or ";") is refused with kErrorInvalidParameter and nothing is written.
// WritePrivateProfileString with a value.
int WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);
// Several WritePrivateProfileString calls in order, made in one replacement of the file under
// one lock, so that filing many entries costs one write. An empty value deletes the key, and
// its section when no line is left in it. An entry that could not be written ends the batch
// there: the entries before it are written, and the result is kErrorInvalidParameter.
struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};
int WriteProfileStrings(std::string_view file, const std::vector<ProfileEntry>& entries);
// WritePrivateProfileString without a value: a missing file, section or key is success.
int DeleteProfileKey(std::string_view file, std::string_view section, std::string_view key);
// WritePrivateProfileSection with empty content, for a section that does not exist yet.
int CreateProfileSection(std::string_view file, std::string_view section);
// WritePrivateProfileSection without content.
int DeleteProfileSection(std::string_view file, std::string_view section);

}  // namespace quarnix::platform
