// The web server's virtual directories: section VirtualDirectories of WebServer.ini in the
// installation folder, one NAME=FOLDER line each. vdiradd and vdirdel (the installation's
// Scripts) change them; the page server reads them.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::tools {

// Adds or replaces NAME=FOLDER; NAME as shared::CheckVirtualDirectoryName accepts it, FOLDER
// an absolute path. "" or the message.
std::string AddVirtualDirectory(std::string_view installation_folder, std::string_view name,
                                std::string_view folder);
// Removes NAME; a name not listed is removed already. "" or the message.
std::string RemoveVirtualDirectory(std::string_view installation_folder, std::string_view name);

// The shared main of both programs: argv checked, one of the two operations, exit status.
int RunVirtualDirectoryCommand(bool add, int argc, char** argv);

}  // namespace quarnix::tools
