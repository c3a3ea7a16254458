// The running program's own file (GetModuleFileNameA of the program): its absolute path,
// symbolic links resolved; "" when the system cannot say.
#pragma once

#include <string>

namespace quarnix::platform {

std::string ProgramPath();

// The installation folder of a program installed in one of its subfolders (bin/, Scripts/):
// the parent of the folder the program lies in; "" when the program's path is unknown.
std::string InstallationFolderOfProgram();

}  // namespace quarnix::platform
