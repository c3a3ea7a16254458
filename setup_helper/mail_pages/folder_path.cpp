#include "setup_helper/mail_pages/folder_path.h"

#include <string>
#include <vector>

#include "platform/file_system/file_system.h"
#include "platform/socket/network_connection.h"
#include "shared/system_helpers.h"

namespace quarnix::setup {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool IsNetworkPath(std::string_view path) {
  return path.size() >= 2 && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/'));
}

std::string_view NetworkServerName(std::string_view path) {
  const std::string_view rest = path.substr(2);
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  return rest.substr(0, end);
}

bool CreateFolderPath(std::string_view path) {
  if (path.empty()) return true;
  if (IsNetworkPath(path)) {
    // The server part is kept out of the folders to make; anything after it would have to be
    // made on the share.
    const std::string_view rest = path.substr(2 + NetworkServerName(path).size());
    return rest.find_first_not_of("/\\") == std::string_view::npos;
  }
  if (path.front() != '/') return false;
  // Every prefix that ends before a "/", then the whole path. The root folder, before the first
  // "/", is always there.
  std::vector<std::string_view> folders;
  for (std::size_t cut = path.find('/', 1); cut != std::string_view::npos; cut = path.find('/', cut + 1)) {
    folders.push_back(path.substr(0, cut));
  }
  folders.push_back(path);
  for (const std::string_view folder : folders) {
    if (shared::SystemHelpers::FolderExists(folder)) continue;
    if (platform::CreateFolder(folder) != 0) return false;
  }
  return true;
}

bool FolderReady(std::string_view path) {
  // A network path is never looked up locally: "//server/share" would name "/server/share".
  if (IsNetworkPath(path)) return CreateFolderPath(path);
  return shared::SystemHelpers::FolderExists(path) || CreateFolderPath(path);
}

bool ConnectShareServer(std::string_view server, std::string_view user_name,
                        std::string_view password) {
  return platform::AddNetworkConnection("\\\\" + std::string(server), user_name, password) == 0;
}

}  // namespace quarnix::setup
