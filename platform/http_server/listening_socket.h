// The socket a front end listens on: TCP, or a Unix socket made with the mode and group a web
// server in front needs and no more.
#pragma once

#include <string>

#include "platform/http_server/connection_limits.h"

namespace quarnix::platform {

struct ListenerSettings {
  // An IP address with `port` (0: a free port), or the absolute path of a Unix socket, which
  // is made afresh with mode 0660 and group `socket_group` ("": www-data when that group
  // exists and the process may give it, else the process's own).
  std::string address = "127.0.0.1";
  int port = 0;
  std::string socket_group;
  ConnectionLimits limits;
};

// Queued connections the kernel holds before the loop accepts them (as nginx's default).
inline constexpr int kListenBacklog = 511;

// Opens the socket `settings` names, non-blocking, listening; "" with *fd (and for TCP the
// port taken in *port) on success, else why not.
std::string OpenListeningSocket(const ListenerSettings& settings, int* fd, int* port);

}  // namespace quarnix::platform
