// Where a URL's files are, from WebServer.ini in the installation folder. The file is looked at
// at every request and read again whenever it changed, so that a change is served by the next
// request without a restart:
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

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system/file_version.h"

namespace quarnix::page_server {

struct SiteLocation {
  std::string root;        // the physical folder the rest of the URL lies in
  std::string url_prefix;  // "" for a site, "/NAME" for a virtual directory
  std::vector<std::string> segments;  // the URL's segments below the root
};

class SiteMap {
 public:
  explicit SiteMap(std::string_view installation_folder);

  // False when no site or virtual directory serves the URL. Called from any thread.
  bool Locate(std::string_view host, const std::vector<std::string>& segments,
              SiteLocation* location);

  // A section's keys and values, in the file's order.
  using Entries = std::vector<std::pair<std::string, std::string>>;

 private:
  struct Sections {
    Entries sites;
    Entries virtual_directories;
  };
  std::shared_ptr<const Sections> Current();

  const std::string file_;
  std::mutex mutex_;
  std::shared_ptr<const Sections> sections_;
  // The file's version when it was read; kept only once the file had settled.
  std::optional<platform::FileVersion> version_;
};

// The host name of a Host header: without its port, letters as sent.
std::string HostName(std::string_view host_header);

}  // namespace quarnix::page_server
