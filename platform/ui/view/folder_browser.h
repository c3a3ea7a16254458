// The shell's folder browser: FLTK's folder chooser, titled as the caller says, starting at the
// top of the file system. Modal; it returns when the user has chosen or cancelled.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform::ui {

// The chosen folder's path without trailing "/" ("/" itself stays); "" when the user cancels
// or the choice is not a folder of the file system.
std::string BrowseForFolder(std::string_view title);

}  // namespace quarnix::platform::ui
