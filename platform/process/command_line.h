// The Windows command-line convention: how CreateProcess and the C runtime cut one command
// line into a program name and arguments, with no shell involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::platform {

// Blanks (space, tab) outside double quotes separate arguments; a double quote starts or ends
// a quoted run. In arguments after the program name, 2n backslashes before a quote give n
// backslashes and the quote delimits, 2n+1 give n backslashes and a literal quote, "" inside a
// quoted run gives a literal quote, and other backslashes stay as they are. The program name
// only groups by quotes: backslashes there are always literal, as in a Windows path.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace quarnix::platform
