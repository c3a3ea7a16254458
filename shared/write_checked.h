// WriteChecked: the one write for policy entries. It keeps the site registry sound: a site
// name can be refused when it is taken, and no site folder in WebSite.ini's Path section may
// contain another or lie inside it (so at most one site can own a page).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnix::shared {

// Each deliverable words the refusals its own way.
enum class CheckedWriteWording {
  kAdministration,  // the administration component: "..., please supply ..."
  kInstaller,       // the setup helper and the uninstaller: "... . Please supply ..."
};

// Writes key=value into the section of `file` (a full path) with IniStore::SetValue, so an
// empty value deletes the key, and the section when it is left empty. "" on success, otherwise
// the reason:
// - the section is created first; a failure there is the system's text;
// - with `refuse_existing` nonzero, a key already in the section is refused (name message);
// - in section "Path" (any letter case) a value that is a prefix of another site's value, or
//   has one as its prefix, compared as text without case, is refused naming the first such
//   site (path message); the key's own line is not compared, so a site may move.
// The name and the folder are judged trimmed, as reads will give them back.
// A refusal leaves the file as it was, except that a section created here stays, empty.
std::string WriteChecked(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view value, std::int16_t refuse_existing,
                         CheckedWriteWording wording);

}  // namespace quarnix::shared
