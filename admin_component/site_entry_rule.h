// What the administration component refuses to write into WebSite.ini beyond WriteChecked's
// name and overlap rules, so that no page (and no caller of Write) can break the site
// registry:
// - a site named after a section of the registry itself (Path, Security, in any letter case),
//   whose method lists would land in that section and whose removal would take every site's
//   entries with it;
// - a site folder that is not an absolute path in normal form (relative paths and "." or ".."
//   parts name whatever the server's working folder makes of them), or that does not exist.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::admin {

// Whether `name` is Path or Security, in any letter case.
bool IsReservedSiteName(std::string_view name);

// "" when Write may go on to WriteChecked, otherwise the refusal. `file` is the resolved path;
// only WebSite.ini is judged. Names and folders are judged trimmed, as WriteChecked stores them.
std::string CheckSiteWrite(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value);

// "" when DeleteSection may remove `section` of `file`; WebSite.ini's own sections stay.
std::string CheckSiteSectionDelete(std::string_view file, std::string_view section);

}  // namespace quarnix::admin
