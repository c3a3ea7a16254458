// Verify and Test DNS against servers on 127.0.0.1: a scripted SMTP responder, a bare
// listener, one that never answers, and a port where nothing listens.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/file_system/unique_fd.h"
#include "platform/testing/loopback_server.h"
#include "platform/ui/scripted_page_runner.h"
#include "setup_helper/mail_pages/mail_servers_page.h"
#include "setup_helper/mail_pages/testing/mail_test_fixture.h"
#include "shared/server_probes.h"

namespace quarnix::setup {
namespace {

using quarnix::testing::HoldStep;
using quarnix::testing::LoopbackServer;
using quarnix::testing::ReadLineStep;
using quarnix::testing::SendStep;
using quarnix::testing::UnusedLoopbackPort;

// Records, at the moment the page asks to be repainted (just before its probe starts), whether
// each probe button is enabled.
class RecordingRunner : public platform::ui::ScriptedPageRunner {
 public:
  void Repaint(platform::ui::Page& page) override {
    repaints.push_back({page.control(kVerifyFirstButton).enabled,
                        page.control(kVerifySecondButton).enabled,
                        page.control(kTestDnsButton).enabled});
  }
  std::vector<std::vector<bool>> repaints;
};

class ServerButtonsTest : public MailSettingsTest {
 protected:
  ServerButtonsTest() { setenv("QUARNIX_SOCKET_TIMEOUT", "1", 1); }
  ~ServerButtonsTest() override { unsetenv("QUARNIX_SOCKET_TIMEOUT"); }

  // Types `text` into `field`, presses `button` and returns the one message it shows.
  std::string Press(int field, const std::string& text, int button) {
    std::string shown;
    runner_.Add([&](platform::ui::Page& page) {
      page.ChangeText(field, text);
      page.Click(button);
      EXPECT_TRUE(page.control(button).enabled);  // enabled again after the probe
      EXPECT_FALSE(page.closed());
      const std::vector<platform::ui::Message> messages = page.TakeMessages();
      EXPECT_EQ(messages.size(), 1u);
      if (!messages.empty()) {
        EXPECT_EQ(messages[0].icon, platform::ui::MessageIcon::kNone);
        shown = messages[0].text;
      }
    });
    MailServersPage page;
    page.back_flag = 1;
    runner_.RunModal(page);
    return shown;
  }

  RecordingRunner runner_;
};

TEST_F(ServerButtonsTest, VerifyPassesAgainstAnSmtpResponderOnTheGivenPort) {
  LoopbackServer server({SendStep("220 mail.test ESMTP\r\n"), ReadLineStep(), SendStep("250 hello\r\n")});
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(Press(kFirstServerEdit, address, kVerifyFirstButton), shared::kMailServerVerified);
  EXPECT_EQ(Press(kSecondServerEdit, address, kVerifySecondButton), shared::kMailServerVerified);
  ASSERT_EQ(server.lines().size(), 2u);
  EXPECT_EQ(server.lines()[0].rfind("HELO ", 0), 0u);
  // Each button was disabled while its own probe ran, and only it.
  EXPECT_EQ(runner_.repaints, (std::vector<std::vector<bool>>{{false, true, true}, {true, false, true}}));
  EXPECT_EQ(Stored(shared::kMailServersInfo), "<missing>");  // verifying stores nothing
}

struct VerifyFailureCase {
  const char* name;
  std::vector<quarnix::testing::ServerStep> script;
  const char* suffix;  // after "127.0.0.1", with "{port}" for the responder's port
};

TEST_F(ServerButtonsTest, VerifyFailsForEveryWrongOrMissingAnswer) {
  const VerifyFailureCase cases[] = {
      {"refused greeting", {SendStep("554 no service\r\n")}, ":{port}"},
      {"refused HELO", {SendStep("220 ok\r\n"), ReadLineStep(), SendStep("500 what\r\n")}, ":{port}"},
      {"never greets (bounded by the time-out)", {HoldStep()}, ":{port}"},
      {"port that is not a number", {}, ":smtp"},
      {"nothing listens", {}, ":{unused}"},
  };
  for (const VerifyFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.script);
    std::string address = std::string("127.0.0.1") + c.suffix;
    if (const std::size_t at = address.find("{port}"); at != std::string::npos) {
      address.replace(at, 6, std::to_string(server.port()));
    }
    if (const std::size_t at = address.find("{unused}"); at != std::string::npos) {
      address.replace(at, 8, std::to_string(UnusedLoopbackPort()));
    }
    EXPECT_EQ(Press(kFirstServerEdit, address, kVerifyFirstButton), shared::kMailServerUnverified);
  }
  EXPECT_EQ(Press(kFirstServerEdit, "no-such-host.invalid", kVerifyFirstButton),
            shared::kMailServerUnverified);
  EXPECT_EQ(Press(kFirstServerEdit, "", kVerifyFirstButton), shared::kMailServerUnverified);
}

// A bare listener on 127.0.0.1:53, when this process may bind it.
platform::UniqueFd ListenOnDnsPort() {
  platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM, 0));
  const int yes = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.get(), 4) != 0) {
    return platform::UniqueFd();
  }
  return fd;
}

TEST_F(ServerButtonsTest, TestDnsConnectsToPortFiftyThreeOfTheWholeText) {
  {
    platform::UniqueFd listener = ListenOnDnsPort();
    if (listener.get() < 0) GTEST_SKIP() << "127.0.0.1:53 cannot be bound here";
    EXPECT_EQ(Press(kDnsServerEdit, "127.0.0.1", kTestDnsButton), shared::kDnsServerVerified);
    EXPECT_EQ(runner_.repaints.back(), (std::vector<bool>{true, true, false}));
  }
  // The whole text is the host: a port after a colon is not taken.
  EXPECT_EQ(Press(kDnsServerEdit, "127.0.0.1:53", kTestDnsButton), shared::kDnsServerUnverified);
  EXPECT_EQ(Press(kDnsServerEdit, "no-such-host.invalid", kTestDnsButton),
            shared::kDnsServerUnverified);
}

}  // namespace
}  // namespace quarnix::setup
