// The names the setup helper asks the system for: the user setup runs as (GetUserNameA) and the
// computer's name (GetComputerNameA). Both return a Windows error code, 0 on success.
#pragma once

#include <string>

namespace quarnix::platform {

int GetUserName(std::string* name);
int GetComputerName(std::string* name);

}  // namespace quarnix::platform
