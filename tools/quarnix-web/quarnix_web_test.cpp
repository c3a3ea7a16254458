// quarnix-web as installed, over real HTTP on 127.0.0.1: routing by host and virtual
// directory, sessions, forms, cookies, static files, errors, bad input, many clients at once
// with a runaway page among them, 200 clients' sessions kept apart, attacker pages held to
// their limits while another site is served, a stop while pages loop, and giving up root.
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "page_server/testing/front_end_checks.h"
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

// The server learns of closed connections as it reads them: a client may be turned away until
// then, so it tries again for a while. The hello page's body, or "" when never served.
std::string HelloOnceServed(int port) {
  httplib::Client client("127.0.0.1", port);
  httplib::Result hello = client.Get("/hello.asp");
  for (int attempt = 0; attempt < 100 && !hello; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    hello = client.Get("/hello.asp");
  }
  return hello ? hello->body : "";
}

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

TEST_F(QuarnixWebTest, NoPageForgesAHeaderOrALogLine) {
  const auto server = Start();
  page_server::testing::ExpectHeadersAndLogLinesCannotBeForged(server->port(), folder_,
                                                               "server.log");
}

TEST_F(QuarnixWebTest, BadInputGetsAClearStatusAndNothingOutsideTheSite) {
  const auto server = Start();
  page_server::testing::ExpectBadRequestsRefused(server->port(), false);
}

TEST_F(QuarnixWebTest, InputOverItsLimitsIsRefused) {
  const auto server = Start();
  page_server::testing::ExpectInputLimitsHeld(server->port(), false);
}

// Url-encoded forms are taken up to --max-body, not cut at a smaller size of their own.
TEST_F(QuarnixWebTest, TakesFormsUpToTheBodyLimit) {
  const auto server = Start({"--max-body", "65536"});
  std::string form = "a=" + std::string(30000, 'x');
  for (int i = 0; i < 999; ++i) form += "&f" + std::to_string(i) + "=" + std::to_string(i);
  httplib::Client client("127.0.0.1", server->port());
  const auto taken = client.Post("/fields.asp", form, "application/x-www-form-urlencoded");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 200);
  EXPECT_EQ(taken->body, "0|1000|0");
  const auto too_large =
      client.Post("/fields.asp", std::string(65537, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(too_large);
  EXPECT_EQ(too_large->status, 413);
}

TEST_F(QuarnixWebTest, NothingOfOneSiteReachesAnother) {
  const auto server = Start();
  page_server::testing::ExpectSitesKeptApart(folder_, server->port());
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

// Connections that send a request a header line at a time, one line a second: they hold
// connections only, and a normal client beside 200 of them is answered. (A server whose
// workers each wait on one connection answers nobody while they last.) SIGTERM still stops
// the server at once.
TEST_F(QuarnixWebTest, TwoHundredSlowClientsLeaveOthersServed) {
  const auto server = Start();
  EXPECT_EQ(testing::BodyBesideTricklingClients(server->port(), 200, "/hello.asp"), "hello");
  EXPECT_EQ(server->Stop(), 0);
}

// Each part of a request has a deadline for the whole of it: trickling a byte now and then
// does not keep a connection open, and a started request is told 408.
TEST_F(QuarnixWebTest, SlowRequestsEndAtTheirDeadlines) {
  const auto server = Start({"--request-line-timeout", "1", "--header-timeout", "2",
                             "--body-timeout", "2", "--keep-alive-timeout", "1"});
  const struct {
    const char* name;
    std::string start;
    const char* trickle;   // sent every 300 ms, or nullptr
    const char* answer;    // how the last answer starts ("" for none)
  } cases[] = {
      {"silent", "", nullptr, ""},
      {"request line", "G", "E", "HTTP/1.1 408"},
      {"headers", "GET /hello.asp HTTP/1.1\r\nHost: a\r\n", "X-A: 1\r\n", "HTTP/1.1 408"},
      {"body",
       "POST /hello.asp HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
       "a", "HTTP/1.1 408"},
      {"kept open after an answer", "GET /hello.asp HTTP/1.1\r\nHost: a\r\n\r\n", nullptr,
       "HTTP/1.1 200"},
  };
  std::vector<std::thread> clients;
  for (const auto& c : cases) {
    clients.emplace_back([&c, &server] {
      SCOPED_TRACE(c.name);
      testing::RawConnection connection(server->port());
      ASSERT_TRUE(connection.connected());
      connection.Send(c.start);
      std::string answer;
      bool closed = false;
      // Well past every deadline, however slowly the machine runs.
      for (int round = 0; round < 100 && !closed; ++round) {
        if (c.trickle != nullptr) connection.Send(c.trickle);
        answer += connection.Read(300, &closed);
      }
      EXPECT_TRUE(closed);
      EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer.substr(0, 200);
    });
  }
  for (std::thread& client : clients) client.join();
}

// Heads over a limit are refused while they arrive: the answer comes long before a client
// sending far more has sent it all, so the server never holds more than the limit.
TEST_F(QuarnixWebTest, OversizedHeadsAreRefusedEarly) {
  const auto server = Start();
  std::string many_headers;
  for (int i = 0; i < 101; ++i) many_headers += "X-H" + std::to_string(i) + ": 1\r\n";
  std::string large_headers;
  for (int i = 0; i < 5; ++i) large_headers += "X-L" + std::to_string(i) + ": " + std::string(7000, 'a') + "\r\n";
  const std::string endless_line = "X-Endless: " + std::string(64 * 1024, 'e');
  std::string endless_headers;
  for (int i = 0; i < 4096; ++i) endless_headers += "X-E: 1234567890\r\n";
  const struct {
    const char* name;
    std::string head;
    std::string repeated;  // sent again and again after the head, up to 64 MiB
    const char* status;
  } cases[] = {
      {"101 headers", "GET /hello.asp HTTP/1.1\r\nHost: a\r\n" + many_headers + "\r\n", "",
       "HTTP/1.1 431"},
      {"headers over 32 KiB", "GET /hello.asp HTTP/1.1\r\nHost: a\r\n" + large_headers + "\r\n",
       "", "HTTP/1.1 431"},
      {"request line over 8 KiB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "",
       "HTTP/1.1 414"},
      {"endless header lines", "GET /hello.asp HTTP/1.1\r\nHost: a\r\n", endless_headers,
       "HTTP/1.1 431"},
      {"endless header line", "GET /hello.asp HTTP/1.1\r\nHost: a\r\n", endless_line,
       "HTTP/1.1 431"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RawConnection connection(server->port());
    ASSERT_TRUE(connection.connected());
    std::size_t sent = c.head.size();
    std::string answer;
    bool open = connection.Send(c.head);
    while (open && !c.repeated.empty() && sent < (64u << 20) && answer.empty()) {
      open = connection.Send(c.repeated);
      sent += c.repeated.size();
      answer = connection.Read(0);
    }
    answer += connection.Read(10000);
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer.substr(0, 200);
    if (!c.repeated.empty()) EXPECT_LT(sent, 16u << 20);  // the rest was never wanted
  }
  // The server is none the worse for it.
  httplib::Client client("127.0.0.1", server->port());
  const auto hello = client.Get("/hello.asp");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->body, "hello");
}

// Requests sent at once on one connection are answered one by one, in the order sent.
TEST_F(QuarnixWebTest, PipelinedRequestsAreAnsweredInOrder) {
  const auto server = Start();
  const std::vector<testing::PlainAnswer> answers = testing::PipelinedAnswers(
      server->port(),
      "GET /hello.asp HTTP/1.1\r\nHost: a\r\n\r\n"
      "GET /missing.asp HTTP/1.1\r\nHost: a\r\n\r\n"
      "POST /form.asp HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 6\r\n\r\nname=x"
      "GET /style.css HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(answers[0].body, "hello");
  EXPECT_EQ(answers[1].status_line.substr(0, 12), "HTTP/1.1 404");
  EXPECT_EQ(answers[2].body, "x|");
  EXPECT_EQ(answers[3].body, "p{}");
}

// Past --max-connections a new connection is closed at once; once the others go, the next
// client is served.
TEST_F(QuarnixWebTest, MaxConnectionsBoundsOpenConnections) {
  const auto server = Start({"--max-connections", "5"});
  {
    std::vector<std::unique_ptr<testing::RawConnection>> held;
    for (int i = 0; i < 5; ++i) {
      held.push_back(std::make_unique<testing::RawConnection>(server->port()));
      held.back()->Send("GET /hello.asp HTTP/1.1\r\n");
    }
    // Connections are accepted in the order they came: the sixth is the one turned away.
    testing::RawConnection one_more(server->port());
    EXPECT_TRUE(one_more.ClosedWithin(30000));
  }
  EXPECT_EQ(HelloOnceServed(server->port()), "hello");
}

// Connections never take the descriptors pages need: under a limit of 600 descriptors the
// server keeps 256 for pages and turns away connections beyond the rest, whatever
// --max-connections asks; the pages still run.
TEST_F(QuarnixWebTest, ConnectionsLeavePagesTheirDescriptors) {
  ServerProcess server({"/bin/sh", "-c", "ulimit -n 600 && exec \"$0\" \"$@\"",
                        InstalledPath("bin/quarnix-web"), "--listen", "127.0.0.1:0",
                        "--installation", folder_.Join("install"), "--max-connections", "1000",
                        "--request-line-timeout", "120"},
                       std::vector<std::string>{}, folder_.Join("server.log"));
  std::vector<std::unique_ptr<testing::RawConnection>> held;
  for (int i = 0; i < 400; ++i) {
    held.push_back(std::make_unique<testing::RawConnection>(server.port()));
    held.back()->Send("G");
  }
  // Accepted in the order they came: the last ones are those beyond 600 - 256, turned away
  // long before their deadline.
  EXPECT_TRUE(held.back()->ClosedWithin(30000));
  held.clear();
  EXPECT_EQ(HelloOnceServed(server.port()), "hello");
}

// An answer has --send-timeout seconds to be taken: a client reading it slowly is cut off
// before it has all of it, holding neither a worker nor the connection.
TEST_F(QuarnixWebTest, SlowReadersAreCutOffAtTheSendTimeout) {
  constexpr std::size_t kLarge = 32 << 20;
  folder_.WriteFile("www/large.css", std::string(kLarge, 'x'));
  const auto server = Start({"--send-timeout", "2"});
  testing::RawConnection reader(server->port());
  reader.Send("GET /large.css HTTP/1.1\r\nHost: a\r\n\r\n");
  std::size_t received = 0;
  bool closed = false;
  // At most 64 KiB every 50 ms: the whole answer would take far longer than the deadline.
  for (int round = 0; round < 1200 && !closed; ++round) {
    received += reader.Read(50, &closed, 64 * 1024).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(received, kLarge);
  httplib::Client client("127.0.0.1", server->port());
  const auto hello = client.Get("/hello.asp");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->body, "hello");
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

// A port another server holds is refused by either front end with the reason and status 1,
// never shared with it (a second run is bounded, should it start serving instead).
TEST_F(QuarnixWebTest, APortInUseIsRefused) {
  const auto server = Start();
  const std::string address = "127.0.0.1:" + std::to_string(server->port());
  for (const std::string program : {"quarnix-web", "quarnix-fcgi"}) {
    SCOPED_TRACE(program);
    const testing::ProgramOutcome second = testing::RunProgram(
        folder_, "timeout 60 " + testing::ShellQuote(InstalledPath("bin/" + program)) +
                     " --listen " + address + " --installation " +
                     testing::ShellQuote(folder_.Join("install")));
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err.rfind(program + ": cannot listen on " + address +
                                   ": Address already in use (another program listens there",
                               0),
              0u)
        << second.err;
  }
}

// An IPv6 literal is written in brackets, as in a URL, and served on.
TEST_F(QuarnixWebTest, ListensOnAnIpv6Literal) {
  const auto server = Start({"--listen", "[::1]:0"});
  EXPECT_NE(server->ready_line().find(" on http://[::1]:" + std::to_string(server->port()) + "/"),
            std::string::npos)
      << server->ready_line();
  const testing::ProgramOutcome fetched = testing::RunProgram(
      folder_, "curl -sS -g -o /dev/null -w '%{http_code} %{size_download}' --max-time 30 "
               "'http://[::1]:" + std::to_string(server->port()) + "/logo.png'");
  EXPECT_EQ(fetched.out, "200 10") << fetched.err;
}

// The log line of a page that creates an unregistered component gives the line to run.
TEST_F(QuarnixWebTest, AnUnregisteredComponentsLogLineSaysWhatToRun) {
  folder_.WriteFile("www/unregistered.asp", "<% Server.CreateObject('QelMissing.Thing'); %>");
  const auto server = Start();
  httplib::Client client("127.0.0.1", server->port());
  const auto answer = client.Get("/unregistered.asp");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 500);
  EXPECT_EQ(server->Stop(), 0);
  const std::string installation =
      std::filesystem::canonical(InstalledPath("bin")).parent_path().string();
  EXPECT_NE(folder_.ReadFile("server.log")
                .find("\"QelMissing.Thing\" is not registered; to register its library, run: "
                      "regsvr32 " + installation + "/DLLs/QelMissing.so"),
            std::string::npos)
      << folder_.ReadFile("server.log");
}

TEST_F(QuarnixWebTest, UsageErrors) {
  for (const char* arguments : {"", "--listen nowhere", "--listen 127.0.0.1:0 --workers 0",
                                "--listen 127.0.0.1:0 --max-sessions 0",
                                "--listen 127.0.0.1:0 --max-input-fields 0",
                                "--listen 127.0.0.1:0 --max-cookie-bytes x",
                                "--listen 127.0.0.1:0 --max-cookies -1",
                                "--listen 127.0.0.1:0 --session-share 0",
                                "--listen 127.0.0.1:0 --session-share 101",
                                "--listen 127.0.0.1:0 --header-timeout 0",
                                "--listen 127.0.0.1:0 --max-header-size 10",
                                "--listen 127.0.0.1:0 --max-connections x",
                                "--listen /run/x.sock",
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
  for (const char* shown :
       {"at most N sessions live at\nonce (default 50000)", "(--max-input-fields,\ndefault 1000;",
        "--max-cookie-bytes, default 8192", "--max-cookies, default 180; more: 431",
        "--max-connections N         open connections at once (default 1024)",
        "--max-headers N             header lines, else 431 (default 100)", "--header-timeout S",
        "--body-timeout S", "--request-line-timeout S", "--send-timeout S",
        "--keep-alive-timeout S", "--max-header-line", "--max-header-size BYTES"}) {
    EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace quarnix
