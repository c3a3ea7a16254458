// The rule for a virtual directory's name, shared by the programs that add one (Scripts/vdiradd)
// and the setup page that asks for the names, so the page refuses what the program would.
// A name is one NAME=FOLDER line's key in WebServer.ini and one URL folder.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::shared {

// "" when NAME can name a virtual directory (not empty, no "/", blank, "=", "[", "]" or
// control character), else the message saying why not.
std::string CheckVirtualDirectoryName(std::string_view name);

}  // namespace quarnix::shared
