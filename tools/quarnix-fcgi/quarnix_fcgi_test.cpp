// quarnix-fcgi as installed, behind nginx started on 127.0.0.1 with a scratch configuration:
// routing by host and virtual directory, sessions, forms, cookies, static files, errors, bad
// input, 50 clients at once with a runaway page among them, 200 clients' sessions kept apart,
// and giving up root.
#include <httplib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "page_server/testing/front_end_checks.h"
#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"
#include "tools/quarnix-fcgi/test_responder.h"

namespace quarnix {
namespace {

using testing::ServerProcess;

class QuarnixFcgiTest : public tools::testing::ResponderTest {
 protected:
  void SetUp() override {
    ResponderTest::SetUp();
    const int port = testing::FreeLoopbackPort();
    folder_.WriteFile("nginx/nginx.conf",
                      "daemon off;\nworker_processes 1;\npid " + folder_.Join("nginx/nginx.pid") +
                          ";\nerror_log " + folder_.Join("nginx/error.log") +
                          ";\nevents { worker_connections 1024; }\nhttp {\n"
                          "  access_log off;\n"
                          "  client_body_temp_path " + folder_.Join("nginx") + ";\n"
                          // Every temporary folder in the scratch folder, so that nginx also
                          // starts as an unprivileged user.
                          "  fastcgi_temp_path " + folder_.Join("nginx/fastcgi") + ";\n"
                          "  proxy_temp_path " + folder_.Join("nginx/proxy") + ";\n"
                          "  uwsgi_temp_path " + folder_.Join("nginx/uwsgi") + ";\n"
                          "  scgi_temp_path " + folder_.Join("nginx/scgi") + ";\n"
                          "  include " + folder_.Join("nginx/server.conf") + ";\n}\n");
    // The shipped configuration, moved to the scratch ports.
    std::string server = ReadInstalled("Scripts/nginx-quarnix.conf");
    Replace(&server, "listen 80;", "listen 127.0.0.1:" + std::to_string(port) + ";");
    Replace(&server, "fastcgi_pass 127.0.0.1:9071;",
            "fastcgi_pass 127.0.0.1:" + std::to_string(responder_port_) + ";");
    Replace(&server, "include fastcgi_params;", "include /etc/nginx/fastcgi_params;");
    folder_.WriteFile("nginx/server.conf", server);
    nginx_ = std::make_unique<ServerProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-c", folder_.Join("nginx/nginx.conf"),
                                 "-p", folder_.Join("nginx"), "-e", folder_.Join("nginx/error.log")},
        folder_.Join("nginx/stderr.log"), port);
    port_ = port;
  }

  std::unique_ptr<ServerProcess> nginx_;
  int port_ = 0;
};

TEST_F(QuarnixFcgiTest, ServesThroughNginx) {
  page_server::testing::ExpectRoutesSessionsAndLimits(port_);
  ExpectFormReachesThePage(port_);
}

TEST_F(QuarnixFcgiTest, RefusesBadRequests) {
  page_server::testing::ExpectBadRequestsRefused(port_, true);
}

TEST_F(QuarnixFcgiTest, TwoHundredClientsAtOnceKeepTheirSessionsApart) {
  EXPECT_EQ(page_server::testing::ClientsKeepingTheirOwnSessions(port_, 200), 200);
}

TEST_F(QuarnixFcgiTest, FiftyClientsAtOnceWithARunawayPage) {
  EXPECT_EQ(page_server::testing::ClientsServedBesideARunawayPage(port_, 50), 50);
  EXPECT_EQ(responder_->Stop(), 0);
}

TEST_F(QuarnixFcgiTest, RefusesToKeepRunningAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can be given up";
  page_server::testing::ExpectRefusesToStayRoot(folder_, "bin/quarnix-fcgi");
  // The responder started by the fixture, with the default user, answers as nobody.
  httplib::Client client("127.0.0.1", port_);
  const auto response = client.Get("/hello.asp");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "hello");
  page_server::testing::ExpectRunsAsNobody(responder_->pid());
}

// --help answers with quarnix-web's usage, which it shares, and serves nothing.
TEST(QuarnixFcgiCommandTest, HelpShowsTheUsage) {
  testing::TempFolder folder;
  const testing::ProgramOutcome outcome = testing::RunProgram(
      folder, testing::ShellQuote(testing::InstalledPath("bin/quarnix-fcgi")) +
                  " --listen 127.0.0.1:0 --help");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("quarnix-fcgi takes the options of quarnix-web"), std::string::npos);
  EXPECT_NE(outcome.out.find("--max-sessions N"), std::string::npos) << outcome.out;
}

}  // namespace
}  // namespace quarnix
