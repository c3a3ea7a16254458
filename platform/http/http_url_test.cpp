#include "platform/http/http_url.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::platform {
namespace {

TEST(HttpUrlTest, EncodesOnlyWhatAUrlCannotCarry) {
  struct Case {
    std::string query;
    const char* encoded;
  };
  const Case cases[] = {
      {"ip=10.0.0.1&QelZIP=1.0&QelQuarnixBox=1.0", "ip=10.0.0.1&QelZIP=1.0&QelQuarnixBox=1.0"},
      {"a=b c", "a=b%20c"},
      {"a=50%", "a=50%25"},
      {"a=#1", "a=%231"},
      {"a=\t\r\n", "a=%09%0D%0A"},
      {std::string("a=\0b", 4), "a=%00b"},
      {"a=\xC3\xA9\xFF", "a=%C3%A9%FF"},
      {"a=\"<>\\^`{|}[]\x7F", "a=%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D%7F"},
      {"a=-._~!$'()*+,;:@/?", "a=-._~!$'()*+,;:@/?"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncodeQuery(c.query), c.encoded) << c.query;
}

TEST(HttpUrlTest, AcceptsOnlyAHostAndAPort) {
  struct Case {
    const char* server;
    const char* url;  // nullptr: refused
  };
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
    std::string url = "unchanged";
    const bool built = BuildHttpUrl(c.server, "/update/update123.cfm", "q=1", &url);
    EXPECT_EQ(built, c.url != nullptr) << c.server;
    EXPECT_EQ(url, c.url != nullptr ? c.url : "unchanged") << c.server;
  }
}

}  // namespace
}  // namespace quarnix::platform
