/*
 * Table test for FirstNameServer covering a plain line, the first of several amid comments and
 * options, indentation, tabs, CRLF and trailing comments, commented-out lines, the longer keyword
 * "nameservers", keyword lines without an address, and empty input.
 */
#include "platform/socket/network_params.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

TEST(FirstNameServer, TakesTheAddressOfTheFirstNameserverLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* server;
  };
  const Case cases[] = {
      {"plain", "nameserver 10.0.0.53\n", "10.0.0.53"},
      {"first of several, after comments and options",
       "# generated\nsearch example.org\noptions ndots:2\nnameserver 192.0.2.1\nnameserver 192.0.2.2\n",
       "192.0.2.1"},
      {"indented, tabs, trailing comment, CRLF", "  nameserver\t::1 # local\r\n", "::1"},
      {"commented out", "#nameserver 192.0.2.9\n; nameserver 192.0.2.8\n", ""},
      {"another keyword", "nameservers 192.0.2.7\n", ""},
      {"keyword without address", "nameserver\nnameserver   \nnameserver 192.0.2.6", "192.0.2.6"},
      {"empty", "", ""},
  };
  // The case name labels any mismatch.
  for (const Case& c : cases) EXPECT_EQ(FirstNameServer(c.text), c.server) << c.name;
}

}  // namespace
}  // namespace quarnix::platform
