// The machine's IPv4 address as Windows Sockets gives it from gethostname and gethostbyname.
#pragma once

#include <string>

namespace quarnix::platform {

// The first IPv4 address of the local host name in dotted decimal; "" when the name or the
// lookup fails.
std::string LocalIpv4Address();

}  // namespace quarnix::platform
