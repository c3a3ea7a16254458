/*
 * Tests the probes against LoopbackServer, which plays a script of sends, pauses, line reads and
 * holds. The socket time-out is set to half a second, so a silent server ends a probe quickly. The
 * mail cases check which replies pass and the exact detail text. Other tests cover the HELO line,
 * the 1024-byte reply limit, failures to connect for both probes, the DNS probe only connecting,
 * and SplitServerAddress.
 */
#include "shared/server_probes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/socket/tcp_socket.h"
#include "platform/testing/loopback_server.h"
#include "shared/system_helpers.h"

namespace quarnix::shared {
namespace {

using quarnix::testing::HoldStep;
using quarnix::testing::LoopbackServer;
using quarnix::testing::PauseStep;
using quarnix::testing::ReadLineStep;
using quarnix::testing::SendStep;
using quarnix::testing::ServerStep;

// Every probe here ends within half a second, whatever the server does.
class ServerProbeTest : public ::testing::Test {
 protected:
  // Set before each test and removed after it, so the half-second bound holds for every probe here
  // and no other test inherits it.
  ServerProbeTest() { setenv(platform::kSocketTimeoutVariable, "0.5", 1); }
  ~ServerProbeTest() override { unsetenv(platform::kSocketTimeoutVariable); }
};

TEST_F(ServerProbeTest, MailProbeJudgesTheGreetingAndTheHeloAnswer) {
  struct Case {
    const char* name;
    std::vector<ServerStep> script;
    bool passes;
    std::string detail;  // when it fails
  };
  // The detail a HoldStep gives: the receive times out, and ReadReply reports the system text for
  // that error.
  const std::string timed_out = SystemHelpers::ErrorText(platform::kWsaETimedOut);
  // "closes at once" and "refused without text" get the fixed greeting message because the reply
  // has no text after its code. "greeting in pieces" fails because its first receive holds only
  // "2", which reads as code 2.
  const Case cases[] = {
      {"220 then 250, any text", {SendStep("220 mx ESMTP\r\n"), ReadLineStep(), SendStep("250 hi\r\n")}, true, ""},
      {"bare codes", {SendStep("220"), ReadLineStep(), SendStep("250")}, true, ""},
      {"multi-line greeting in one piece",
       {SendStep("220-first\r\n220 second\r\n"), ReadLineStep(), SendStep("250 ok\r\n")}, true, ""},
      {"slow greeting within the time-out",
       {PauseStep(150), SendStep("220 late\r\n"), ReadLineStep(), SendStep("250 ok\r\n")}, true, ""},
      {"refused with its own text", {SendStep("554 no service\r\n")}, false, "no service"},
      {"refused without text", {SendStep("554\r\n")}, false, "SMTP server not available"},
      {"closes at once", {}, false, "SMTP server not available"},
      {"greeting in pieces: only the first is read",
       {SendStep("2"), PauseStep(300), SendStep("20 ready\r\n"), ReadLineStep(), SendStep("250 ok\r\n")},
       false, "SMTP server not available"},
      {"HELO refused with text", {SendStep("220 ok\r\n"), ReadLineStep(), SendStep("550  not you \r\n")}, false, "not you"},
      {"HELO refused without text", {SendStep("220 ok\r\n"), ReadLineStep(), SendStep("421")}, false, "SMTP server error"},
      {"HELO answer that is not a number", {SendStep("220 ok\r\n"), ReadLineStep(), SendStep("hello\r\n")}, false, "o"},
      {"never greets", {HoldStep()}, false, timed_out},
      {"never answers HELO", {SendStep("220 ok\r\n"), ReadLineStep(), HoldStep()}, false, timed_out},
  };
  for (const Case& c : cases) {
    LoopbackServer server(c.script);
    std::string detail;
    EXPECT_EQ(ProbeMailServer("127.0.0.1", server.port(), &detail), c.passes) << c.name;
    if (!c.passes) {
      EXPECT_EQ(detail, c.detail) << c.name;
    }
  }
}

TEST_F(ServerProbeTest, MailProbeIntroducesItselfWithTheComputersName) {
  LoopbackServer server({SendStep("220 ok\r\n"), ReadLineStep(), SendStep("250 ok\r\n")});
  std::string detail;
  ASSERT_TRUE(ProbeMailServer("localhost", server.port(), &detail));
  EXPECT_EQ(server.lines(), std::vector<std::string>{"HELO " + platform::LocalHostName() + "\r\n"});
}

// Only the first 1024 bytes are one reply: the rest of a long greeting is read as the HELO answer.
TEST_F(ServerProbeTest, MailProbeReadsAtMost1024BytesPerReply) {
  // The first receive takes 1024 bytes, "220 " and 1020 x's, and passes. The next receive, the
  // remaining x's, is taken as the HELO answer; it is not a number, so it becomes the detail.
  LoopbackServer server({SendStep("220 " + std::string(2000, 'x') + "\r\n"), HoldStep()});
  std::string detail;
  EXPECT_FALSE(ProbeMailServer("127.0.0.1", server.port(), &detail));
  EXPECT_LE(detail.size(), 1024u);
  EXPECT_EQ(detail.find_first_not_of('x'), std::string::npos) << detail;
}

TEST_F(ServerProbeTest, ProbesFailWithTheSystemTextWhenNoConnectionIsMade) {
  // Nothing listens on this loopback port, so connecting is refused. Port 0 is refused the same
  // way, and an empty host is not found. Both probes must give the same system text.
  const int closed_port = quarnix::testing::UnusedLoopbackPort();
  const std::string refused = SystemHelpers::ErrorText(platform::kWsaEConnectionRefused);
  const std::string not_found = SystemHelpers::ErrorText(platform::kWsaHostNotFound);
  struct Case {
    const char* name;
    const char* host;
    int port;
    std::string detail;
  };
  const Case cases[] = {
      {"nothing listens", "127.0.0.1", closed_port, refused},
      {"port 0", "127.0.0.1", 0, refused},
      {"empty host", "", closed_port, not_found},
      {"host that does not resolve", "no-such-host.invalid", 25, not_found},
  };
  for (const Case& c : cases) {
    std::string detail;
    EXPECT_FALSE(ProbeMailServer(c.host, c.port, &detail)) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    detail.clear();
    EXPECT_FALSE(ProbeDnsServer(c.host, c.port, &detail)) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
  }
}

TEST_F(ServerProbeTest, DnsProbeOnlyConnects) {
  // Passes whether the server stays silent or closes at once, since nothing is read; the detail
  // stays empty.
  LoopbackServer silent({HoldStep()});
  std::string detail;
  EXPECT_TRUE(ProbeDnsServer("127.0.0.1", silent.port(), &detail));
  EXPECT_EQ(detail, "");
  LoopbackServer closing({});
  EXPECT_TRUE(ProbeDnsServer("localhost", closing.port(), &detail));
}

TEST(SplitServerAddress, CutsAtTheLastColon) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  // Text after the colon that is not a number gives port 0, and a number followed by other text
  // keeps the number. Only text without a colon, the empty text included, gets the default port
  // 25.
  const Case cases[] = {
      {"mail.example.org", "mail.example.org", 25},
      {"mail.example.org:2525", "mail.example.org", 2525},
      {"10.0.0.5:abc", "10.0.0.5", 0},
      {"host:", "host", 0},
      {"host:26x", "host", 26},
      {"a:b:587", "a:b", 587},
      {":25", "", 25},
      {"", "", 25},
  };
  for (const Case& c : cases) {
    const ServerAddress address = SplitServerAddress(c.text, kMailServerPort);
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace quarnix::shared
