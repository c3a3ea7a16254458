// The network a client's address stands for, for limits kept per client: an IPv4 address is
// itself, and an IPv6 address stands for its /64, the block one subscriber is given (a client
// changes the low 64 bits at will). An IPv4 address written in IPv6 form ("::ffff:1.2.3.4")
// is the IPv4 address. Text that is no address is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// "192.0.2.7" -> "192.0.2.7"; "2001:db8:1:2:a:b:c:d" -> "2001:db8:1:2::/64".
std::string ClientNetwork(std::string_view address);

}  // namespace quarnix::platform
