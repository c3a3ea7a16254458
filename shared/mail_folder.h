// The mail service's folders (spool, undeliverable mail, log), made ready before their paths
// are stored, so the service never starts on a folder it cannot use. The installer's pages and
// the administration's SetRegVal decide by these rules alike; each says its own message.
//
// A folder path is absolute or a network path. A network path begins with "\\" or "//" and
// names a server first ("//server/share/spool"). Connections to network shares are not
// available on this platform (ConnectShareServer always fails), so nothing below a server name
// can be seen or made here: such a folder fails, and a server name alone names nothing to make
// and passes. Any other path (relative, empty) fails: it would name a folder below whatever
// folder the program happens to run in.
#pragma once

#include <string_view>

namespace quarnix::shared {

bool IsNetworkPath(std::string_view path);
// The server of a network path: the text after its two leading separators up to the next "\"
// or "/", or to the end.
std::string_view NetworkServerName(std::string_view path);

// True when the folder exists or has been made, with every missing parent, from the top. The
// first folder that cannot be made fails the whole operation; folders made before it stay.
bool MailFolderReady(std::string_view path);

// WNetAddConnection2A to "\\" + server with the given account, no local name, no flags.
bool ConnectShareServer(std::string_view server, std::string_view user_name,
                        std::string_view password);

}  // namespace quarnix::shared
