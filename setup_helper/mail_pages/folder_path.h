// The mail service's folders: made folder by folder from the top before their paths are
// stored, so the service never starts on a folder it cannot use.
//
// A network path begins with "\\" or "//" and names a server first ("//server/share/spool").
// Connections to network shares are not available on this platform (ConnectShareServer always
// fails), so nothing below a server name can be seen or made here: such a folder fails, and a
// server name alone names nothing to make and passes. Folder paths are otherwise absolute: a
// relative one would be made in whatever folder the installer happens to run in.
#pragma once

#include <string_view>

namespace quarnix::setup {

bool IsNetworkPath(std::string_view path);
// The server of a network path: the text after its two leading separators up to the next "\"
// or "/", or to the end.
std::string_view NetworkServerName(std::string_view path);

// Makes the folder and every missing parent, from the top; the first folder that cannot be made
// fails the whole operation, and folders made before it stay. An empty path makes nothing and
// succeeds.
bool CreateFolderPath(std::string_view path);

// The pages' check of one folder field: the folder exists, or it could be made.
bool FolderReady(std::string_view path);

// WNetAddConnection2A to "\\" + server with the page's account, no local name, no flags.
bool ConnectShareServer(std::string_view server, std::string_view user_name,
                        std::string_view password);

}  // namespace quarnix::setup
