/*
 * Checks ClientNetwork against a table. IPv4 and non-address text pass through, IPv6 addresses
 * sharing their upper 64 bits give one "/64" string, and a mapped IPv4 address unwraps.
 */
#include "platform/socket/client_network.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

TEST(ClientNetwork, OneSubscriberIsOneNetwork) {
  struct Case {
    const char* address;
    const char* network;
  };
  const Case cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"127.0.0.1", "127.0.0.1"},
      {"2001:db8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::ffff", "2001:db8:1:2::/64"},  // the same subscriber as above
      {"2001:DB8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"", ""},
      {"unix:", "unix:"},
  };
  // Streaming the input makes a failing case name itself.
  for (const Case& c : cases) EXPECT_EQ(ClientNetwork(c.address), c.network) << c.address;
}

}  // namespace
}  // namespace quarnix::platform
