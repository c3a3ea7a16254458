/*
 * Resolves the local host's own name through getaddrinfo, restricted to IPv4 stream entries, and
 * formats the first address found in dotted decimal; any failing step yields "".
 */
#include "platform/http/local_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <memory>

namespace quarnix::platform {

std::string LocalIpv4Address() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return "";
  // Frees the result list on every later return, including a failed conversion.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
  char dotted[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) == nullptr) return "";
  return dotted;
}

}  // namespace quarnix::platform
