/*
 * Scans WebSite.ini's Path lines in file order and returns the first site whose folder holds the
 * calling page. Pages that are relative or climb upward are turned away before the scan.
 */
#include "sentrel/site_lookup.h"

#include "platform/path/path.h"
#include "platform/text/text.h"
#include "sentrel/site_folder.h"

namespace quarnix::sentrel {

std::optional<Site> FindOwningSite(const std::vector<std::string>& path_lines,
                                   std::string_view page_path) {
  if (!IsAbsolutePath(page_path) || ClimbsUp(page_path)) return std::nullopt;
  for (const std::string& line : path_lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The line splits at its first "=". So "a=b=/opt/odd" gives the folder "b=/opt/odd", which is
    // relative and owns nothing.
    std::string_view folder = platform::TrimView(std::string_view(line).substr(equals + 1));
    if (!platform::PathLiesInside(page_path, folder)) continue;
    return Site{platform::Trim(std::string_view(line).substr(0, equals)), std::string(folder)};
  }
  return std::nullopt;
}

}  // namespace quarnix::sentrel
