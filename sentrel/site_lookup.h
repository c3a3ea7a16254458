// Finding the site that owns the calling page among the lines of WebSite.ini's Path section.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnix::sentrel {

struct Site {
  std::string name;    // the key of the Path line, trimmed
  std::string folder;  // its value, trimmed
};

// The first line, in file order, that holds "=" and whose folder holds the page (platform::PathLiesInside).
// A line whose folder is empty or relative owns no page: it would otherwise own every page and
// every path on the host. A page path that is not absolute or holds "/.." (ClimbsUp) belongs
// to no site.
std::optional<Site> FindOwningSite(const std::vector<std::string>& path_lines,
                                   std::string_view page_path);

}  // namespace quarnix::sentrel
