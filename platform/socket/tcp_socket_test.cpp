/*
 * Exercises TcpSocket against a scripted loopback server and checks how SocketTimeout parses its
 * setting. The fixture sets a 0.3-second time-out, so the silent-server case ends quickly, and
 * removes it afterwards.
 */
#include "platform/socket/tcp_socket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/errors/error_codes.h"
#include "platform/testing/loopback_server.h"

namespace quarnix::platform {
namespace {

using quarnix::testing::LoopbackServer;
using quarnix::testing::HoldStep;
using quarnix::testing::ReadLineStep;
using quarnix::testing::SendStep;

class TcpSocketTest : public ::testing::Test {
 protected:
  TcpSocketTest() { setenv(kSocketTimeoutVariable, "0.3", 1); }
  ~TcpSocketTest() override { unsetenv(kSocketTimeoutVariable); }
};

TEST_F(TcpSocketTest, ExchangesBytesWithAServerByAddressAndByName) {
  // The server greets, reads one line, then sends "bye"; both loop passes connect to it, and the
  // two recorded lines show it served each.
  LoopbackServer server({SendStep("220 ready\r\n"), ReadLineStep(), SendStep("bye")});
  for (const char* host : {"127.0.0.1", "localhost"}) {
    TcpSocket socket;
    ASSERT_EQ(socket.Connect(host, server.port()), kErrorSuccess) << host;
    std::string reply;
    ASSERT_EQ(socket.Receive(1024, &reply), kErrorSuccess);
    EXPECT_EQ(reply, "220 ready\r\n");
    ASSERT_EQ(socket.Send("HELO me\r\n"), kErrorSuccess);
    ASSERT_EQ(socket.Receive(2, &reply), kErrorSuccess);
    EXPECT_EQ(reply, "by");  // one receive, at most the limit
  }
  EXPECT_EQ(server.lines(), (std::vector<std::string>{"HELO me\r\n", "HELO me\r\n"}));
}

TEST_F(TcpSocketTest, ReportsEachFailureWithItsWindowsCode) {
  // A port nothing listens on, so connecting is refused.
  const int closed_port = quarnix::testing::UnusedLoopbackPort();
  struct Case {
    const char* name;
    const char* host;
    int port;
    int code;
  };
  // Port 0 passes the range check and is refused by the kernel, 65536 plus a port fails the range
  // check, and the empty host fails before any lookup.
  const Case cases[] = {
      {"nothing listens", "127.0.0.1", closed_port, kWsaEConnectionRefused},
      {"port 0", "127.0.0.1", 0, kWsaEConnectionRefused},
      {"port past 65535", "127.0.0.1", 65536 + closed_port, kWsaEAddressNotAvailable},
      {"empty host", "", 25, kWsaHostNotFound},
      {"name that does not resolve", "no-such-host.invalid", 25, kWsaHostNotFound},
  };
  for (const Case& c : cases) {
    TcpSocket socket;
    EXPECT_EQ(socket.Connect(c.host, c.port), c.code) << c.name;
    std::string reply = "stale";
    // After any failed Connect no descriptor is held, and Receive clears the stale output before
    // saying so.
    EXPECT_EQ(socket.Receive(16, &reply), kWsaENotSocket) << c.name;
    EXPECT_EQ(reply, "") << c.name;
  }
}

TEST_F(TcpSocketTest, ASilentServerEndsTheReceiveAtTheTimeOut) {
  LoopbackServer server({HoldStep()});
  TcpSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), kErrorSuccess);
  std::string reply;
  // The server sends nothing, so the 0.3-second wait expires.
  EXPECT_EQ(socket.Receive(1024, &reply), kWsaETimedOut);
}

TEST_F(TcpSocketTest, AServerThatClosesAtOnceGivesAnEmptyReceive) {
  LoopbackServer server({});
  TcpSocket socket;
  ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), kErrorSuccess);
  std::string reply = "stale";
  // An empty step list closes at once, and the orderly close is a successful receive of no bytes.
  EXPECT_EQ(socket.Receive(1024, &reply), kErrorSuccess);
  EXPECT_EQ(reply, "");
}

TEST(SocketTimeout, IsThirtySecondsUnlessTheSettingGivesAPositiveNumber) {
  struct Case {
    const char* setting;
    long milliseconds;
  };
  // "0.25" shows fractional seconds; "0", "-1", "soon" and "5s" fall back to the default.
  for (const Case& c : {Case{nullptr, 30000}, Case{"", 30000}, Case{"2", 2000}, Case{"0.25", 250},
                        Case{"0", 30000}, Case{"-1", 30000}, Case{"soon", 30000}, Case{"5s", 30000}}) {
    if (c.setting == nullptr) {
      unsetenv(kSocketTimeoutVariable);
    } else {
      setenv(kSocketTimeoutVariable, c.setting, 1);
    }
    EXPECT_EQ(SocketTimeout().count(), c.milliseconds) << (c.setting ? c.setting : "unset");
  }
  // Leaves the variable unset for later tests.
  unsetenv(kSocketTimeoutVariable);
}

TEST(LocalHostName, IsTheComputersName) { EXPECT_FALSE(LocalHostName().empty()); }

}  // namespace
}  // namespace quarnix::platform
