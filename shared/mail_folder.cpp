#include "shared/mail_folder.h"

#include <string>

#include "platform/file_system/file_system.h"
#include "platform/socket/network_connection.h"
#include "shared/system_helpers.h"

namespace quarnix::shared {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool IsNetworkPath(std::string_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && path[1] == path[0];
}

std::string_view NetworkServerName(std::string_view path) {
  const std::string_view rest = path.substr(2);
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  return rest.substr(0, end);
}

bool MailFolderReady(std::string_view path) {
  // A network path is never looked up locally: "//server/share" would name "/server/share".
  // Anything after the server would have to be made on the share.
  if (IsNetworkPath(path)) {
    const std::string_view rest = path.substr(2 + NetworkServerName(path).size());
    return rest.find_first_not_of("/\\") == std::string_view::npos;
  }
  if (path.empty() || path.front() != '/') return false;
  if (SystemHelpers::FolderExists(path)) return true;
  // Every prefix that ends before a "/", then the whole path. The root folder, before the first
  // "/", is always there.
  for (std::size_t cut = path.find('/', 1); cut != std::string_view::npos;
       cut = path.find('/', cut + 1)) {
    const std::string_view folder = path.substr(0, cut);
    if (!SystemHelpers::FolderExists(folder) && platform::CreateFolder(folder) != 0) return false;
  }
  return SystemHelpers::FolderExists(path) || platform::CreateFolder(path) == 0;
}

bool ConnectShareServer(std::string_view server, std::string_view user_name,
                        std::string_view password) {
  return platform::AddNetworkConnection("\\\\" + std::string(server), user_name, password) == 0;
}

}  // namespace quarnix::shared
