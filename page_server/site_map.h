// Where a URL's files are, from WebServer.ini in the installation folder, read at every
// request so that a change is served by the next one without a restart:
//
//   [Sites]                          [VirtualDirectories]
//   Default=/srv/www                 QuarnixAdmin=/opt/quarnix/Admin
//   shop.example=/srv/sites/shop     QuarnixExamples=/opt/quarnix/Examples
//
// A host name (compared without letter case, any port left off) picks its site; any other host
// gets the default site. Virtual directories belong to the default site: the URL's first
// segment, compared without letter case, names one. Without a default site, only the virtual
// directories are served.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::page_server {

struct SiteLocation {
  std::string root;        // the physical folder the rest of the URL lies in
  std::string url_prefix;  // "" for a site, "/NAME" for a virtual directory
  std::vector<std::string> segments;  // the URL's segments below the root
};

// False when no site or virtual directory serves the URL.
bool LocateUrl(std::string_view installation_folder, std::string_view host,
               const std::vector<std::string>& segments, SiteLocation* location);

// The host name of a Host header: without its port, letters as sent.
std::string HostName(std::string_view host_header);

}  // namespace quarnix::page_server
