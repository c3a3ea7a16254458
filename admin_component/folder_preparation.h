// Before SetRegVal stores the mail service's spool or undeliverable-mail folder, the folder is
// made to exist, so the service never starts on a path it cannot use.
#pragma once

#include <string_view>

namespace quarnix::admin {

// True when the folder exists or could be created, folder by folder from the top; a path that
// is neither absolute nor a network path fails, whatever the working folder holds. A network
// path ("\\server\share\..." or "//server/share/...") gets a connection attempt with the mail
// service's stored account; connections to shares are not available here, so nothing below a
// server name can be seen or made, and such a folder fails (a server name alone names nothing
// to make and passes).
bool PrepareMailFolder(std::string_view folder);

}  // namespace quarnix::admin
