// quarnix-web as installed, over real HTTP on 127.0.0.1: routing by host and virtual
// directory, sessions, forms, cookies, static files, errors, bad input, many clients at once
// with a runaway page among them, 200 clients' sessions kept apart, attacker pages held to
// their limits while another site is served, a stop while pages loop, and giving up root.
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "page_server/testing/front_end_checks.h"
#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"

namespace quarnix {
namespace {

using testing::InstalledPath;
using testing::ServerProcess;
using testing::TempFolder;

class QuarnixWebTest : public ::testing::Test {
 protected:
  QuarnixWebTest() {
    // The server reads the sites as the unprivileged user it becomes.
    chmod(folder_.path().c_str(), 0755);
    page_server::testing::WriteSites(folder_);
    page_server::testing::WriteAttackerPages(folder_);
    folder_.WriteFile("www/logo.png", std::string("\x89PNG\r\n\x1a\n\0\1", 10));
    folder_.WriteFile("www/form.asp",
                      "<% Response.Cookies('seen').Item = Request.Form('name');"
                      " Session.posted = true; %>"
                      "<%= Server.HTMLEncode(Request.Form('name')) %>|<%= Request.Cookies('c') %>");
  }

  std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {InstalledPath("bin/quarnix-web"), "--listen",
                                          "127.0.0.1:0", "--installation",
                                          folder_.Join("install"), "--workers", "4",
                                          "--max-body", "4096"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return std::make_unique<ServerProcess>(arguments,
                                           std::vector<std::string>{"QUARNIX_SCRIPT_TIMEOUT=3"},
                                           folder_.Join("server.log"));
  }

  TempFolder folder_;
};

TEST_F(QuarnixWebTest, ServesSitesPagesSessionsFormsAndFiles) {
  const auto server = Start();
  page_server::testing::ExpectRoutesSessionsAndLimits(server->port());
  httplib::Client client("127.0.0.1", server->port());
  const auto png = client.Get("/logo.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->body.size(), 10u);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");

  const auto posted = client.Post("/form.asp", {{"Cookie", "c=from+client"}},
                                  "name=%3Cscript%3Ex%3C%2Fscript%3E",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->body, "&lt;script&gt;x&lt;/script&gt;|from client");
  // Two cookies: the new session's and the page's (the client shows header values decoded).
  ASSERT_EQ(posted->get_header_value_count("Set-Cookie"), 2u);
  const std::set<std::string> cookies = {posted->get_header_value("Set-Cookie", 0),
                                         posted->get_header_value("Set-Cookie", 1)};
  EXPECT_EQ(cookies.count("seen=<script>x</script>"), 1u);
  EXPECT_EQ(cookies.begin()->rfind("QUARNIXSESSIONID=", 0), 0u);
  EXPECT_NE(folder_.ReadFile("server.log").find("fail.asp:1: Error: inside"), std::string::npos);
}

TEST_F(QuarnixWebTest, BadInputGetsAClearStatusAndNothingOutsideTheSite) {
  const auto server = Start();
  page_server::testing::ExpectBadRequestsRefused(server->port(), false);
}

TEST_F(QuarnixWebTest, FiftyClientsAtOnceWithARunawayPage) {
  const auto server = Start();
  EXPECT_EQ(page_server::testing::ClientsServedBesideARunawayPage(server->port(), 50), 50);
  EXPECT_EQ(server->Stop(), 0);
}

TEST_F(QuarnixWebTest, AttackerPagesMeetTheirLimitsWhileAnotherSiteIsServed) {
  const auto server = Start(page_server::testing::AttackLimitOptions());
  page_server::testing::ExpectAttackersEndWhileAnotherSiteIsServed(server->port(),
                                                                  folder_.Join("server.log"));
  EXPECT_EQ(server->Stop(), 0);
}

TEST_F(QuarnixWebTest, StopsWhilePagesLoop) {
  const auto server = Start({"--stop-grace", "5"});
  page_server::testing::ExpectStopsWhilePagesLoop(server->port(), *server);
}

TEST_F(QuarnixWebTest, TwoHundredClientsAtOnceKeepTheirSessionsApart) {
  const auto server = Start();
  EXPECT_EQ(page_server::testing::ClientsKeepingTheirOwnSessions(server->port(), 200), 200);
  EXPECT_EQ(server->Stop(), 0);
}

TEST_F(QuarnixWebTest, MaxSessionsCapsNewVisitors) {
  const auto server = Start({"--max-sessions", "1"});
  httplib::Client client("127.0.0.1", server->port());
  const auto first = client.Get("/count.asp");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "1");
  const auto refused = client.Get("/count.asp");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_EQ(client.Get("/count.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}})->body, "2");
  EXPECT_EQ(server->Stop(), 0);
}

TEST_F(QuarnixWebTest, RefusesToKeepRunningAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can be given up";
  page_server::testing::ExpectRefusesToStayRoot(folder_, "bin/quarnix-web");
  // The default user: the server answers, its process belonging to nobody.
  const auto server = Start();
  httplib::Client client("127.0.0.1", server->port());
  ASSERT_TRUE(client.Get("/hello.asp"));
  page_server::testing::ExpectRunsAsNobody(server->pid());
  EXPECT_EQ(server->Stop(), 0);
}

TEST_F(QuarnixWebTest, UsageErrors) {
  for (const char* arguments : {"", "--listen nowhere", "--listen 127.0.0.1:0 --workers 0",
                                "--listen 127.0.0.1:0 --max-sessions 0",
                                "--listen 127.0.0.1:0 --max-script-time 0",
                                "--listen 127.0.0.1:0 --script-memory 2",
                                "--listen 127.0.0.1:0 --max-response 10",
                                "--listen 127.0.0.1:0 --stop-grace 0",
                                "--listen 127.0.0.1:0 --bogus 1"}) {
    SCOPED_TRACE(arguments);
    const testing::ProgramOutcome outcome = testing::RunProgram(
        folder_, testing::ShellQuote(InstalledPath("bin/quarnix-web")) + " " + arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("usage: quarnix-web"), std::string::npos);
  }
}

// --help answers with the usage, options and defaults included, and serves nothing.
TEST_F(QuarnixWebTest, HelpShowsTheUsage) {
  const testing::ProgramOutcome outcome = testing::RunProgram(
      folder_, testing::ShellQuote(InstalledPath("bin/quarnix-web")) + " --listen 127.0.0.1:0 --help");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("usage: quarnix-web"), std::string::npos);
  EXPECT_NE(outcome.out.find("at most N sessions live at\nonce (default 50000)"), std::string::npos)
      << outcome.out;
}

}  // namespace
}  // namespace quarnix
