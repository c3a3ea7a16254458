// The running program's own file (GetModuleFileNameA of the program): its absolute path,
// symbolic links resolved; "" when the system cannot say.
#pragma once

#include <string>

namespace quarnix::platform {

std::string ProgramPath();

}  // namespace quarnix::platform
