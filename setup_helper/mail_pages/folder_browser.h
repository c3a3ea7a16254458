// What the folder buttons ("...") of the mail-service pages call: the user picks a folder in
// the folder browser titled "Select a Folder". "" when the user cancels or the choice names no
// folder of the file system; the field then stays as it was.
#pragma once

#include <functional>
#include <string>

namespace quarnix::setup {

inline constexpr const char* kBrowseForFolderTitle = "Select a Folder";

using FolderBrowser = std::function<std::string()>;

}  // namespace quarnix::setup
