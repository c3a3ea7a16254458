// Before SetRegVal stores the mail service's spool or undeliverable-mail folder, the folder is
// made to exist, so the service never starts on a path it cannot use.
#pragma once

#include <string_view>

namespace quarnix::admin {

// shared::MailFolderReady, after a network path ("\\server\share\..." or
// "//server/share/...") has had a connection attempt with the mail service's stored account.
bool PrepareMailFolder(std::string_view folder);

}  // namespace quarnix::admin
