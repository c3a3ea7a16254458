// GetNetworkParams' DNS server list, as far as the suite reads it: the first server.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

inline constexpr const char* kResolverConfiguration = "/etc/resolv.conf";

// The address of the first "nameserver" line of a resolver configuration text, "" without one.
std::string FirstNameServer(std::string_view resolv_conf);

// The system's first DNS server; "" when there is none or the configuration cannot be read.
std::string SystemDnsServer();

}  // namespace quarnix::platform
