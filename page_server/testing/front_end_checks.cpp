#include "page_server/testing/front_end_checks.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"

namespace quarnix::page_server::testing {

void WriteSites(const quarnix::testing::TempFolder& folder) {
  folder.WriteFile("install/WebServer.ini",
                   "[Sites]\nDefault=" + folder.Join("www") + "\nshop.example=" +
                       folder.Join("shop") + "\n[VirtualDirectories]\nQuarnixAdmin=" +
                       folder.Join("install/Admin") + "\n");
  folder.WriteFile("www/index.htm", "<p>home</p>");
  folder.WriteFile("www/style.css", "p{}");
  folder.WriteFile("www/hello.asp", "hello");
  folder.WriteFile("www/count.asp", "<% Session.n = (Session('n') || 0) + 1; %><%= Session.n %>");
  folder.WriteFile("www/mine.asp",
                   "<% var v = String(Request.QueryString('v'));"
                   " if (v != 'undefined' && v != '') Session.v = v; %><%= Session('v') %>");
  folder.WriteFile("www/loop.asp", "<% while (true) {} %>");
  folder.WriteFile("www/fail.asp", "<% throw new Error('inside'); %>");
  folder.WriteFile("shop/index.asp", "shop at <%= Request.ServerVariables('SERVER_NAME') %>");
  folder.WriteFile("install/Admin/index.asp", "admin");
  folder.WriteFile("secret.txt", "secret");
}

void ExpectRoutesSessionsAndLimits(int port) {
  httplib::Client client("127.0.0.1", port);
  const struct {
    const char* path;
    const char* host;
    int status;
    const char* body;
    const char* content_type;
  } cases[] = {
      {"/", "localhost", 200, "<p>home</p>", "text/html; charset=utf-8"},
      {"/style.css", "localhost", 200, "p{}", "text/css; charset=utf-8"},
      {"/hello.asp", "localhost", 200, "hello", "text/html"},
      {"/", "shop.example", 200, "shop at shop.example", "text/html"},
      {"/QuarnixAdmin/", "localhost", 200, "admin", "text/html"},
      {"/missing.asp", "localhost", 404, nullptr, nullptr},
      {"/fail.asp", "localhost", 500, nullptr, nullptr},
      {"/", "unknown.example", 200, "<p>home</p>", nullptr},
      // Refused (0): 400 from the page server, or 404 from a front end that refuses the path
      // itself; ExpectBadRequestsRefused holds each server to its own answer.
      {"/%2e%2e/secret.txt", "localhost", 0, nullptr, nullptr},
      {"/QuarnixAdmin/..%2f..%2fsecret.txt", "localhost", 0, nullptr, nullptr},
      {"/index.htm%00", "localhost", 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.path);
    const auto response = client.Get(c.path, {{"Host", c.host}});
    ASSERT_TRUE(response);
    if (c.status == 0) {
      EXPECT_TRUE(response->status == 400 || response->status == 404) << response->status;
    } else {
      EXPECT_EQ(response->status, c.status);
    }
    if (c.body) {
      EXPECT_EQ(response->body, c.body);
    }
    if (c.content_type) {
      EXPECT_EQ(response->get_header_value("Content-Type"), c.content_type);
    }
    EXPECT_EQ(response->body.find("secret"), std::string::npos);
    EXPECT_EQ(response->body.find("inside"), std::string::npos);
  }

  const auto first = client.Get("/count.asp");
  ASSERT_TRUE(first);
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_EQ(client.Get("/count.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}})->body, "2");
  EXPECT_EQ(client.Get("/count.asp")->body, "1");

  const auto large =
      client.Post("/hello.asp", std::string(8000, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
}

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

void ExpectBadRequestsRefused(int port, bool behind_front_end) {
  const std::string huge_header(20000, 'a');
  constexpr char kNulInPath[] = "GET /index.htm\0.asp HTTP/1.1\r\nHost: a\r\n\r\n";
  const struct {
    const char* name;
    std::string request;
    const char* status;
    // What a front end may answer instead; nullptr: the same, "": the case is not for it.
    const char* front_end_status;
  } cases[] = {
      {"dot dot", "GET /../secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"encoded dot dot", "GET /%2e%2e/secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400",
       "HTTP/1.1 404"},
      {"virtual dot dot", "GET /QuarnixAdmin/%2E%2E/%2e%2e/secret.txt HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 400", "HTTP/1.1 404"},
      {"encoded slash", "GET /QuarnixAdmin/..%2f..%2fsecret.txt HTTP/1.1\r\nHost: a\r\n\r\n",
       "HTTP/1.1 400", "HTTP/1.1 404"},
      {"nul", "GET /index.htm%00.asp HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400",
       "HTTP/1.1 404"},
      {"nul at the end", "GET /index.htm%00 HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400",
       "HTTP/1.1 404"},
      {"backslash", "GET /..\\secret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"encoded backslash", "GET /..%5csecret.txt HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400",
       "HTTP/1.1 404"},
      {"bad percent", "GET /a%G1 HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400", nullptr},
      {"huge header", "GET / HTTP/1.1\r\nHost: a\r\nX-Big: " + huge_header + "\r\n\r\n",
       "HTTP/1.1 4", nullptr},
      {"body over the limit",
       "POST /hello.asp HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded"
       "\r\nContent-Length: 100000\r\n\r\nabc",
       "HTTP/1.1 413", ""},
      {"malformed request line", "NONSENSE\r\n\r\n", "HTTP/1.1 400", nullptr},
      // quarnix-web's listener passes over the line (the request's framing is untouched); a
      // front end refuses the request.
      {"header without a colon", "GET /missing.asp HTTP/1.1\r\nHost: a\r\nno colon\r\n\r\n",
       "HTTP/1.1 404", "HTTP/1.1 400"},
      {"nul byte in the path", std::string(kNulInPath, sizeof kNulInPath - 1), "HTTP/1.1 400",
       nullptr},
      {"length that is no number",
       "POST /hello.asp HTTP/1.1\r\nHost: a\r\nContent-Length: abc\r\n\r\n", "HTTP/1.1 400",
       nullptr},
      {"two lengths",
       "POST /hello.asp HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
       "HTTP/1.1 400", nullptr},
      {"other method", "DELETE / HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 405", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (behind_front_end && c.front_end_status != nullptr && *c.front_end_status == '\0') continue;
    const std::string status = RawStatusLine(port, c.request);
    const auto is = [&status](const char* wanted) {
      return status.rfind(wanted, 0) == 0;
    };
    EXPECT_TRUE(is(c.status) || (behind_front_end && c.front_end_status && is(c.front_end_status)))
        << status;
  }
}

int ClientsServedBesideARunawayPage(int port, int clients) {
  std::thread runaway([port] {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const auto response = client.Get("/loop.asp");
    EXPECT_TRUE(response && response->status == 500);
  });
  std::atomic<int> good = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([port, &good] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60, 0);
      const auto first = client.Get("/count.asp");
      if (!first || first->body != "1") return;
      const std::string cookie = first->get_header_value("Set-Cookie");
      const auto second =
          client.Get("/count.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
      const auto hello = client.Get("/hello.asp");
      if (second && second->body == "2" && hello && hello->body == "hello") ++good;
    });
  }
  for (std::thread& thread : threads) thread.join();
  runaway.join();
  return good;
}

void WriteAttackerPages(const quarnix::testing::TempFolder& folder) {
  folder.WriteFile("www/raise.asp",
                   "<% Server.ScriptTimeout = 100000;"
                   " for (;;) { try { for (;;) {} } catch (e) { } } %>");
  folder.WriteFile("www/builtin.asp", "<% Server.ScriptTimeout = 100000; var a = [];"
                                      " a.length = 2147483647; a.indexOf(1); %>");
  folder.WriteFile("www/hog.asp", "<% var a = []; for (;;) { try { a.push('x'.repeat(4096) +"
                                  " a.length); } catch (e) { } } %>");
  folder.WriteFile("www/flood.asp", "<% var s = 'x'.repeat(65536); for (;;) { try {"
                                    " Response.Write(s); } catch (e) { } } %>");
}

std::vector<std::string> AttackLimitOptions() {
  return {"--max-script-time", "2", "--script-memory", "16", "--max-response", "1000000"};
}

void ExpectAttackersEndWhileAnotherSiteIsServed(int port, const std::string& log_file) {
  std::vector<std::thread> attackers;
  for (const char* page : {"/raise.asp", "/builtin.asp", "/hog.asp", "/flood.asp"}) {
    for (int copy = 0; copy < 2; ++copy) {
      attackers.emplace_back([port, page] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        const auto response = client.Get(page);
        ASSERT_TRUE(response) << page;
        EXPECT_EQ(response->status, 500) << page;
        EXPECT_LT(response->body.size(), 1000u) << page;
      });
    }
  }
  httplib::Client victim("127.0.0.1", port);
  victim.set_read_timeout(60, 0);
  const auto served = victim.Get("/", {{"Host", "shop.example"}});
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, "shop at shop.example");
  for (std::thread& attacker : attackers) attacker.join();
  std::ifstream file(log_file);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* limit :
       {"raise.asp:1: Script timed out: the page ran longer than its limit of 2 seconds and was "
       "stopped (the server's ceiling, --max-script-time)",
       "builtin.asp:1: Script timed out: the page ran longer than its limit of 2 seconds and was "
       "stopped (the server's ceiling, --max-script-time)",
        "hog.asp:1: Out of memory: the page needs more than its script memory limit of 16 MiB",
        "flood.asp:1: Response: the page's output passed the server's limit of 1000000 bytes "
        "(--max-response)"}) {
    EXPECT_NE(log.find(limit), std::string::npos) << limit << "\n" << log;
  }
}

void ExpectStopsWhilePagesLoop(int port, quarnix::testing::ServerProcess& server) {
  std::atomic<int> answered = 0;
  std::vector<std::thread> pages;
  for (const char* page : {"/raise.asp", "/builtin.asp"}) {
    pages.emplace_back([port, page, &answered] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60, 0);
      if (client.Get(page)) ++answered;
    });
  }
  // Time for both requests to reach their pages; a page not yet running when the signal comes
  // is not run.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(server.Stop(), 0);
  for (std::thread& page : pages) page.join();
}

int ClientsKeepingTheirOwnSessions(int port, int clients) {
  std::atomic<int> good = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([port, i, &good] {
      const std::string mine = "client" + std::to_string(i);
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(60, 0);
      const auto stored = client.Get("/mine.asp?v=" + mine);
      if (!stored || stored->body != mine) return;
      const std::string cookie = stored->get_header_value("Set-Cookie");
      const auto again = client.Get("/mine.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
      if (again && again->body == mine) ++good;
    });
  }
  for (std::thread& thread : threads) thread.join();
  return good;
}

void ExpectRefusesToStayRoot(const quarnix::testing::TempFolder& folder, const std::string& program) {
  for (const char* user : {"root", "no-such-user-quarnix"}) {
    SCOPED_TRACE(user);
    const quarnix::testing::ProgramOutcome outcome = quarnix::testing::RunProgram(
        folder, quarnix::testing::ShellWords({quarnix::testing::InstalledPath(program), "--listen",
                                              "127.0.0.1:0", "--installation",
                                              folder.Join("install"), "--user", user}));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(user), std::string::npos) << outcome.err;
  }
}

void ExpectRunsAsNobody(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  const std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string nobody_uid = std::to_string(getpwnam("nobody")->pw_uid);
  EXPECT_NE(status.find("\nUid:\t" + nobody_uid + "\t" + nobody_uid + "\t" + nobody_uid),
            std::string::npos)
      << status;
}

}  // namespace quarnix::page_server::testing
