/*
 * Reads the [Sites] and [VirtualDirectories] sections of WebServer.ini into an immutable shared
 * snapshot, which Locate resolves each request against. Current returns the cached snapshot while
 * the file's version is unchanged. Otherwise it reads both sections again outside the lock and
 * publishes the new snapshot, and callers already holding the old one keep using it.
 */
#include "page_server/site_map.h"

#include "platform/path/path.h"
#include "platform/text/text.h"
#include "shared/ini_store.h"

namespace quarnix::page_server {
namespace {

using shared::IniStore;

constexpr std::string_view kDefaultSite = "Default";

// A section's lines as key and value, in the file's order.
SiteMap::Entries ReadSection(const std::string& file, std::string_view section) {
  const shared::TextList lines = IniStore::GetSectionLines(file, section);
  const shared::TextList keys = IniStore::KeysOf(lines);
  const shared::TextList values = IniStore::ValuesOf(lines);
  SiteMap::Entries entries;
  // Keys and values come from separate lists, so pairing stops at the shorter one.
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    entries.emplace_back(keys[i], values[i]);
  }
  return entries;
}

// The value of the first entry whose key is `name` (letters folded), or "".
const std::string& FindValue(const SiteMap::Entries& entries, std::string_view name) {
  static const std::string kNone;
  for (const auto& [key, value] : entries) {
    if (platform::EqualsNoCase(key, name)) return value;
  }
  return kNone;
}

// Only absolute folders are served: a relative one would depend on the server's own folder.
bool Serves(const std::string& folder) { return !folder.empty() && folder[0] == '/'; }

}  // namespace

std::string HostName(std::string_view host_header) {
  host_header = platform::TrimView(host_header);
  if (!host_header.empty() && host_header[0] == '[') {
    const std::size_t close = host_header.find(']');
    // A bracketed IPv6 host keeps its brackets and drops any port after "]": "[::1]:8080" gives
    // "[::1]". Without a "]" the name is empty, so Locate skips the site lookup.
    return std::string(host_header.substr(0, close == std::string_view::npos ? 0 : close + 1));
  }
  // Everything before the first colon: "shop.example:8080" gives "shop.example".
  return std::string(host_header.substr(0, host_header.find(':')));
}

SiteMap::SiteMap(std::string_view installation_folder)
    : file_(platform::JoinPath(installation_folder, "WebServer.ini")) {}

std::shared_ptr<const SiteMap::Sections> SiteMap::Current() {
  platform::FileVersion version;
  const bool exists = platform::VersionOf(file_, &version) == 0;
  {
    std::lock_guard lock(mutex_);
    if (sections_ && exists && version_ == version) return sections_;
  }
  const auto read_at = std::chrono::system_clock::now();
  auto sections = std::make_shared<const Sections>(
      Sections{ReadSection(file_, "Sites"), ReadSection(file_, "VirtualDirectories")});
  std::lock_guard lock(mutex_);
  sections_ = sections;
  // The version is kept only when ChangedWellBefore holds for it against the read's start.
  // Otherwise version_ stays empty and the next call reads the file again.
  version_.reset();
  if (exists && platform::ChangedWellBefore(version, read_at)) version_ = version;
  return sections;
}

bool SiteMap::Locate(std::string_view host, const std::vector<std::string>& segments,
                     SiteLocation* location) {
  const std::shared_ptr<const Sections> sections = Current();
  const std::string name = HostName(host);
  // A host named Default cannot pick a site entry of its own; it goes the same way as an unknown
  // host.
  if (!name.empty() && !platform::EqualsNoCase(name, kDefaultSite)) {
    const std::string& folder = FindValue(sections->sites, name);
    if (Serves(folder)) {
      *location = {folder, "", segments};
      return true;
    }
  }
  // A virtual directory takes the first segment as its URL prefix, in the URL's letter case, and
  // passes on the rest: "/QuarnixAdmin/index.asp" gives "/QuarnixAdmin" and ["index.asp"].
  if (!segments.empty()) {
    const std::string& folder = FindValue(sections->virtual_directories, segments[0]);
    if (Serves(folder)) {
      *location = {folder, "/" + segments[0],
                   std::vector<std::string>(segments.begin() + 1, segments.end())};
      return true;
    }
  }
  const std::string& default_folder = FindValue(sections->sites, kDefaultSite);
  if (!Serves(default_folder)) return false;
  *location = {default_folder, "", segments};
  return true;
}

}  // namespace quarnix::page_server
