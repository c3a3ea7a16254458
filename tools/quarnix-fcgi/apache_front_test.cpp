// quarnix-fcgi as installed, behind Apache (mod_proxy_fcgi) started on 127.0.0.1 with a scratch
// server root around the shipped Scripts/apache-quarnix.conf: routing by host and virtual
// directory, sessions, forms, cookies, static files, errors, bad paths and requests, and many
// clients at once with a runaway page among them.
#include <httplib.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "page_server/testing/front_end_checks.h"
#include "platform/testing/server_process.h"
#include "tools/quarnix-fcgi/test_responder.h"

namespace quarnix {
namespace {

using testing::ServerProcess;

constexpr char kApache[] = "/usr/sbin/apache2";
constexpr char kModules[] = "/usr/lib/apache2/modules/";

class ApacheFrontTest : public tools::testing::ResponderTest {
 protected:
  void SetUp() override {
    if (access(kApache, X_OK) != 0) GTEST_SKIP() << "Apache (Debian apache2) is not installed";
    ResponderTest::SetUp();
    if (HasFatalFailure()) return;
    port_ = testing::FreeLoopbackPort();
    const std::string root = folder_.Join("apache");
    std::string main = "ServerRoot " + root + "\nPidFile " + root + "/httpd.pid\n" +
                       "DefaultRuntimeDir " + root + "\nErrorLog " + root + "/error.log\n" +
                       "ServerName 127.0.0.1\nListen 127.0.0.1:" + std::to_string(port_) + "\n";
    for (const char* module : {"mpm_event", "authz_core", "proxy", "proxy_fcgi"}) {
      main += std::string("LoadModule ") + module + "_module " + kModules + "mod_" + module +
              ".so\n";
    }
    // Started as root, Apache serves from children of an unprivileged user, as installed.
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      main += "User nobody\nGroup #" + std::to_string(nobody->pw_gid) + "\n";
    }
    main += "Include " + root + "/quarnix.conf\n";
    folder_.WriteFile("apache/httpd.conf", main);
    // The shipped configuration, moved to the scratch ports.
    std::string site = ReadInstalled("Scripts/apache-quarnix.conf");
    Replace(&site, "<VirtualHost *:80>", "<VirtualHost 127.0.0.1:" + std::to_string(port_) + ">");
    Replace(&site, "fcgi://127.0.0.1:9071/",
            "fcgi://127.0.0.1:" + std::to_string(responder_port_) + "/");
    folder_.WriteFile("apache/quarnix.conf", site);
    apache_ = std::make_unique<ServerProcess>(
        std::vector<std::string>{kApache, "-f", root + "/httpd.conf", "-DFOREGROUND"},
        root + "/stderr.log", port_);
  }

  std::unique_ptr<ServerProcess> apache_;
  int port_ = 0;
};

TEST_F(ApacheFrontTest, ServesThroughApache) {
  page_server::testing::ExpectRoutesSessionsAndLimits(port_);
  ExpectFormReachesThePage(port_);
  // A page that sends the visitor on keeps its status and Location through Apache.
  httplib::Client client("127.0.0.1", port_);
  const auto moved = client.Get("/QuarnixAdmin");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->status, 301);
  EXPECT_EQ(moved->get_header_value("Location"), "/QuarnixAdmin/");
}

TEST_F(ApacheFrontTest, RefusesBadRequests) {
  page_server::testing::ExpectBadRequestsRefused(port_, true);
}

TEST_F(ApacheFrontTest, FiftyClientsAtOnceWithARunawayPage) {
  EXPECT_EQ(page_server::testing::ClientsServedBesideARunawayPage(port_, 50), 50);
}

TEST_F(ApacheFrontTest, TwoHundredClientsAtOnceKeepTheirSessionsApart) {
  EXPECT_EQ(page_server::testing::ClientsKeepingTheirOwnSessions(port_, 200), 200);
}

}  // namespace
}  // namespace quarnix
