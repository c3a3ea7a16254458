/*
 * Runs BuildHttpUrl over well-formed and malformed server texts and checks both the result and
 * whether the output string was touched.
 */
#include "platform/http/http_url.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::platform {
namespace {

TEST(HttpUrlTest, AcceptsOnlyAHostAndAPort) {
  struct Case {
    const char* server;
    const char* url;  // nullptr: refused
  };
  // " host:65535 " shows that blanks around the server are trimmed and that the highest port is
  // accepted.
  const Case cases[] = {
      {"updates.halvorn.com", "http://updates.halvorn.com:80/update/update123.cfm?q=1"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/update/update123.cfm?q=1"},
      {" host:65535 ", "http://host:65535/update/update123.cfm?q=1"},
      {"", nullptr},
      {":80", nullptr},
      {"host:", nullptr},
      {"host:0", nullptr},
      {"host:65536", nullptr},
      {"host:80x", nullptr},
      {"host:80:81", nullptr},
      {"http://host", nullptr},
      {"host/evil", nullptr},
      {"user@host", nullptr},
      {"host?x=1", nullptr},
      {"ho st", nullptr},
      {"-host", nullptr},
      {"[::1]:80", nullptr},
  };
  for (const Case& c : cases) {
    // Set beforehand, so a refused server is shown to leave the output unwritten.
    std::string url = "unchanged";
    // "q=1" comes out of query escaping unchanged, as the expected addresses show.
    const bool built = BuildHttpUrl(c.server, "/update/update123.cfm", "q=1", &url);
    EXPECT_EQ(built, c.url != nullptr) << c.server;
    EXPECT_EQ(url, c.url != nullptr ? c.url : "unchanged") << c.server;
  }
}

}  // namespace
}  // namespace quarnix::platform
