// The names the setup helper asks the system for: the user setup runs as (GetUserNameA) and the
// computer's name (GetComputerNameA). Both return a Windows error code, 0 on success.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

int GetUserName(std::string* name);
int GetComputerName(std::string* name);

}  // namespace quarnix::platform

namespace quarnix::platform {

// A server started as root gives root up for good before it serves anyone: it becomes `user`
// (its group, no supplementary groups). A process not running as root is left as it is.
// "" on success, else why not; naming root itself is refused.
std::string LeaveRootForUser(std::string_view user);

}  // namespace quarnix::platform
