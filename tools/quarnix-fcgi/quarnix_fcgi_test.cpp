// quarnix-fcgi as installed, behind nginx and behind Apache (mod_proxy_fcgi), each started on
// 127.0.0.1 from a scratch configuration around the shipped one (platform/testing/front_ends.h):
// routing by host and virtual directory, sessions, forms, cookies, redirects, static files,
// errors, bad paths and requests, 50 clients at once with a runaway page among them, 200
// clients' sessions kept apart, attacker pages held to their limits while another site is
// served, a stop while pages loop, and giving up root.
#include <grp.h>
#include <httplib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "page_server/testing/front_end_checks.h"
#include "platform/testing/front_ends.h"
#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/raw_connection.h"
#include "platform/testing/slow_clients.h"
#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"

namespace quarnix {
namespace {

using testing::InstalledPath;
using testing::ServerProcess;

// The responder over the sites every front end is checked against, with form.asp, 4 workers, a
// 4096-byte body limit and a 3-second page limit; in front of it the front end of StartFront,
// answering on port_.
class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The front end and the responder read the sites as the unprivileged users they become.
    chmod(folder_.path().c_str(), 0755);
    page_server::testing::WriteSites(folder_);
    page_server::testing::WriteAttackerPages(folder_);
    folder_.WriteFile("www/form.asp",
                      "<%= Server.HTMLEncode(Request.Form('name')) %>|<%= Request.Cookies('c') %>|"
                      "<%= Request.QueryString('q') %>");
    responder_port_ = testing::FreeLoopbackPort();
    setenv("QUARNIX_SCRIPT_TIMEOUT", "3", 1);
    std::vector<std::string> arguments = {InstalledPath("bin/quarnix-fcgi"), "--listen",
                                          "127.0.0.1:" + std::to_string(responder_port_),
                                          "--installation", folder_.Join("install"),
                                          "--workers", "4", "--max-body", "4096"};
    arguments.insert(arguments.end(), options_.begin(), options_.end());
    responder_ = std::make_unique<ServerProcess>(arguments, folder_.Join("fcgi.log"),
                                                 responder_port_);
    unsetenv("QUARNIX_SCRIPT_TIMEOUT");
    front_ = StartFront();
    port_ = front_->port();
  }
  virtual std::unique_ptr<ServerProcess> StartFront() = 0;

  // A form, a cookie and a query reach form.asp through the front end.
  void ExpectFormReachesThePage() {
    httplib::Client client("127.0.0.1", port_);
    const auto posted = client.Post("/form.asp?q=x%26y", {{"Cookie", "c=k"}}, "name=%3Cb%3E",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "&lt;b&gt;|k|x&y");
  }

  testing::TempFolder folder_;
  std::vector<std::string> options_;  // the responder's further options
  std::unique_ptr<ServerProcess> responder_;
  int responder_port_ = 0;
  std::unique_ptr<ServerProcess> front_;
  int port_ = 0;
};

class QuarnixFcgiTest : public FrontEndTest {
 protected:
  std::unique_ptr<ServerProcess> StartFront() override {
    return testing::StartNginxFront(folder_.Join("nginx"), responder_port_);
  }
};

class ApacheFrontTest : public FrontEndTest {
 protected:
  void SetUp() override {
    if (!testing::ApacheInstalled()) GTEST_SKIP() << "Apache (Debian apache2) is not installed";
    FrontEndTest::SetUp();
  }
  std::unique_ptr<ServerProcess> StartFront() override {
    return testing::StartApacheFront(folder_.Join("apache"), responder_port_);
  }
};

TEST_F(QuarnixFcgiTest, ServesThroughNginx) {
  page_server::testing::ExpectRoutesSessionsAndLimits(port_);
  ExpectFormReachesThePage();
}

TEST_F(QuarnixFcgiTest, RefusesBadRequests) {
  page_server::testing::ExpectBadRequestsRefused(port_, true);
}

TEST_F(QuarnixFcgiTest, InputOverItsLimitsIsRefused) {
  page_server::testing::ExpectInputLimitsHeld(port_, true);
}

TEST_F(QuarnixFcgiTest, NoPageForgesAHeaderOrALogLine) {
  page_server::testing::ExpectHeadersAndLogLinesCannotBeForged(port_, folder_, "fcgi.log");
}

TEST_F(QuarnixFcgiTest, NothingOfOneSiteReachesAnother) {
  page_server::testing::ExpectSitesKeptApart(folder_, port_);
}

TEST_F(QuarnixFcgiTest, TwoHundredClientsAtOnceKeepTheirSessionsApart) {
  EXPECT_EQ(page_server::testing::ClientsKeepingTheirOwnSessions(port_, 200), 200);
}

TEST_F(QuarnixFcgiTest, FiftyClientsAtOnceWithARunawayPage) {
  EXPECT_EQ(page_server::testing::ClientsServedBesideARunawayPage(port_, 50), 50);
  EXPECT_EQ(responder_->Stop(), 0);
}

// Connections that send the responder one byte each and then nothing hold no worker: requests
// through nginx are answered beside 200 of them.
TEST_F(QuarnixFcgiTest, OneByteConnectionsDoNotStopRequests) {
  std::vector<std::unique_ptr<testing::RawConnection>> stalled;
  for (int i = 0; i < 200; ++i) {
    stalled.push_back(std::make_unique<testing::RawConnection>(responder_port_));
    ASSERT_TRUE(stalled.back()->connected());
    stalled.back()->Send("\x01");
  }
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(12, 0);
  for (int i = 0; i < 5; ++i) {
    const auto response = client.Get("/hello.asp");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "hello");
  }
}

// Behind nginx as well: a client is served beside 200 that trickle their heads, and requests
// sent at once on one connection are answered in order.
TEST_F(QuarnixFcgiTest, SlowAndPipeliningClientsThroughNginx) {
  EXPECT_EQ(testing::BodyBesideTricklingClients(port_, 200, "/hello.asp"), "hello");
  const std::vector<testing::PlainAnswer> answers = testing::PipelinedAnswers(
      port_,
      "GET /hello.asp HTTP/1.1\r\nHost: a\r\n\r\n"
      "POST /form.asp HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 6\r\n\r\nname=x"
      "GET /style.css HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].body, "hello");
  EXPECT_EQ(answers[1].body, "x||");
  EXPECT_EQ(answers[2].body, "p{}");
}

// The responder under the attack limits (front_end_checks.h).
class QuarnixFcgiLimitsTest : public QuarnixFcgiTest {
 protected:
  QuarnixFcgiLimitsTest() { options_ = page_server::testing::AttackLimitOptions(); }
};

TEST_F(QuarnixFcgiLimitsTest, AttackerPagesMeetTheirLimitsWhileAnotherSiteIsServed) {
  page_server::testing::ExpectAttackersEndWhileAnotherSiteIsServed(port_,
                                                                  folder_.Join("fcgi.log"));
  EXPECT_EQ(responder_->Stop(), 0);
}

TEST_F(QuarnixFcgiTest, StopsWhilePagesLoop) {
  page_server::testing::ExpectStopsWhilePagesLoop(port_, *responder_);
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

TEST_F(ApacheFrontTest, ServesThroughApache) {
  page_server::testing::ExpectRoutesSessionsAndLimits(port_);
  ExpectFormReachesThePage();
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

TEST_F(ApacheFrontTest, InputOverItsLimitsIsRefused) {
  page_server::testing::ExpectInputLimitsHeld(port_, true);
}

TEST_F(ApacheFrontTest, FiftyClientsAtOnceWithARunawayPage) {
  EXPECT_EQ(page_server::testing::ClientsServedBesideARunawayPage(port_, 50), 50);
}

TEST_F(ApacheFrontTest, TwoHundredClientsAtOnceKeepTheirSessionsApart) {
  EXPECT_EQ(page_server::testing::ClientsKeepingTheirOwnSessions(port_, 200), 200);
}

// On a Unix socket the responder serves nginx through a socket only its user and group can use
// (mode 0660, the group given, by default the web server's), and ends a connection whose
// request does not arrive in time.
TEST(QuarnixFcgiSocketTest, ServesNginxOnAUnixSocketOfMode0660) {
  testing::TempFolder folder;
  chmod(folder.path().c_str(), 0755);
  page_server::testing::WriteSites(folder);
  folder.WriteFile("www/address.asp", "<%= Request.ServerVariables('REMOTE_ADDR') %>");
  const gid_t group = getpwnam("nobody")->pw_gid;
  const std::string socket = folder.Join("fcgi.sock");
  const std::vector<std::string> responder = {InstalledPath("bin/quarnix-fcgi"),
                                              "--installation", folder.Join("install"),
                                              "--request-line-timeout", "1",
                                              "--header-timeout", "2"};
  std::vector<std::string> arguments = responder;
  arguments.insert(arguments.end(), {"--listen", socket, "--socket-group", getgrgid(group)->gr_name});
  ServerProcess server(arguments, folder.Join("fcgi.log"), testing::UnixSocket{socket});
  struct stat status {};
  ASSERT_EQ(lstat(socket.c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0660u);
  EXPECT_EQ(status.st_gid, group);

  testing::RawConnection stalled(socket);
  ASSERT_TRUE(stalled.connected());
  stalled.Send("\x01");
  const auto nginx = testing::StartNginxFront(folder.Join("nginx"), socket);
  httplib::Client client("127.0.0.1", nginx->port());
  client.set_read_timeout(12, 0);
  const auto response = client.Get("/hello.asp");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "hello");
  // The visitor's address is the one nginx names, not the socket's (which has none).
  const auto address = client.Get("/address.asp");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->body, "127.0.0.1");
  // Far past the deadline, however slowly the machine runs.
  EXPECT_TRUE(stalled.ClosedWithin(30000));
  if (testing::ApacheInstalled()) {
    const auto apache = testing::StartApacheFront(folder.Join("apache"), socket);
    httplib::Client through_apache("127.0.0.1", apache->port());
    through_apache.set_read_timeout(12, 0);
    const auto answer = through_apache.Get("/hello.asp");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "hello");
  }

  // Without --socket-group: the web server's group when root can give it, else its own.
  const std::string other_socket = folder.Join("default.sock");
  arguments = responder;
  arguments.insert(arguments.end(), {"--listen", other_socket});
  ServerProcess by_default(arguments, folder.Join("default.log"), testing::UnixSocket{other_socket});
  ASSERT_EQ(lstat(other_socket.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0660u);
  const struct group* web = getgrnam("www-data");
  EXPECT_EQ(status.st_gid, web != nullptr && geteuid() == 0 ? web->gr_gid : getegid());
}

// On TCP port 0 the line it prints names the port the system chose, which a front end needs.
TEST(QuarnixFcgiCommandTest, SaysWhichPortItTook) {
  testing::TempFolder folder;
  // Stopped by SIGINT after a while; the line comes as soon as it listens.
  const testing::ProgramOutcome outcome = testing::RunProgram(
      folder, "timeout -s INT 10 " + testing::ShellQuote(testing::InstalledPath("bin/quarnix-fcgi")) +
                  " --listen 127.0.0.1:0 --installation " + testing::ShellQuote(folder.path()));
  const std::string marker = " to FastCGI clients at 127.0.0.1:";
  const std::size_t at = outcome.out.find(marker);
  ASSERT_NE(at, std::string::npos) << outcome.out << outcome.err;
  const std::string port = outcome.out.substr(at + marker.size(), outcome.out.find('\n', at) - at - marker.size());
  EXPECT_NE(port, "0");
  EXPECT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << port;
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
  EXPECT_NE(outcome.out.find("--socket-group NAME"), std::string::npos);
  EXPECT_NE(outcome.out.find("/run/quarnix/quarnix-fcgi.sock (mode 0660)"), std::string::npos);
}

}  // namespace
}  // namespace quarnix
