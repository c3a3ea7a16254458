/*
 * Reduces a client address to the network it counts as. Text that inet_pton rejects as IPv6, plain
 * IPv4 included, comes back unchanged, and a v4-mapped address gives its IPv4 form.
 */
#include "platform/socket/client_network.h"

#include <arpa/inet.h>

#include <cstring>

namespace quarnix::platform {

std::string ClientNetwork(std::string_view address) {
  const std::string text(address);
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
  char written[INET6_ADDRSTRLEN] = {};
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    return inet_ntop(AF_INET, &v6.s6_addr[12], written, sizeof written) ? written : text;
  }
  // Bytes 8 to 15 are the low 64 bits, so 2001:db8:1:2:a:b:c:d prints as 2001:db8:1:2::.
  std::memset(&v6.s6_addr[8], 0, 8);
  if (!inet_ntop(AF_INET6, &v6, written, sizeof written)) return text;
  return std::string(written) + "/64";
}

}  // namespace quarnix::platform
