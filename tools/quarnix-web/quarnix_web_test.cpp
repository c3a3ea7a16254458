// quarnix-web as installed, over real HTTP on 127.0.0.1: routing by host and virtual
// directory, sessions, forms, cookies, static files, errors, bad input, many clients at once
// with a runaway page among them, 200 clients' sessions kept apart, and giving up root.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

// What a client sent as raw bytes gets back: the status line (or "" when the server closed).
std::string RawStatusLine(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    ssize_t got;
    while (answer.find("\r\n") == std::string::npos &&
           (got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
      answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  return answer.substr(0, answer.find("\r\n"));
}

class QuarnixWebTest : public ::testing::Test {
 protected:
  QuarnixWebTest() {
    // The server reads the sites as the unprivileged user it becomes.
    chmod(folder_.path().c_str(), 0755);
    page_server::testing::WriteSites(folder_);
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
  const std::string huge_header(20000, 'a');
  const struct {
    const char* name;
    std::string request;
    const char* status;
  } cases[] = {
      {"dot dot", "GET /../secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400"},
      {"encoded dot dot", "GET /%2e%2e/secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400"},
      {"virtual dot dot", "GET /QuarnixAdmin/%2E%2E/%2e%2e/secret.txt HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 400"},
      {"nul", "GET /index.htm%00.asp HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400"},
      {"backslash", "GET /..\\secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400"},
      {"bad percent", "GET /a%G1 HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400"},
      {"huge header", "GET / HTTP/1.1\r\nHost: a\r\nX-Big: " + huge_header + "\r\n\r\n",
       "HTTP/1.1 4"},
      {"body over the limit",
       "POST /hello.asp HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded"
       "\r\nContent-Length: 100000\r\n\r\nabc",
       "HTTP/1.1 413"},
      {"malformed request line", "NONSENSE\r\n\r\n", "HTTP/1.1 400"},
      {"other method", "DELETE / HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 405"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string status = RawStatusLine(server->port(), c.request);
    EXPECT_EQ(status.substr(0, std::string(c.status).size()), c.status) << status;
  }
}

TEST_F(QuarnixWebTest, FiftyClientsAtOnceWithARunawayPage) {
  const auto server = Start();
  EXPECT_EQ(page_server::testing::ClientsServedBesideARunawayPage(server->port(), 50), 50);
  EXPECT_EQ(server->Stop(), 0);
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
                                "--listen 127.0.0.1:0 --bogus 1"}) {
    SCOPED_TRACE(arguments);
    const testing::ProgramOutcome outcome = testing::RunProgram(
        folder_, testing::ShellQuote(InstalledPath("bin/quarnix-web")) + " " + arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("usage: quarnix-web"), std::string::npos);
  }
}

}  // namespace
}  // namespace quarnix
