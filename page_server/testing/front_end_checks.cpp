/*
 * Holds checks shared by tests that run a page server, directly or behind a front end, and talk to
 * it over loopback. WriteSites lays out the pages and files the later checks request: a default
 * site under www, a shop site, an admin folder, and files that must never be served. Each Expect
 * function sends requests with httplib or raw sockets and asserts status lines, bodies, headers or
 * log text. Those taking behind_front_end also accept a front end's own answer where it differs.
 * The Clients functions return how many clients succeeded, so the caller decides how many must.
 */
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
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/testing/folder_flipper.h"
#include "platform/testing/installed_suite.h"
#include "page_server/testing/site_map_file.h"
#include "platform/testing/program_run.h"

namespace quarnix::page_server::testing {

void WriteSites(const quarnix::testing::TempFolder& folder) {
  WriteSiteMap(folder);
  folder.WriteFile("www/index.htm", "<p>home</p>");
  folder.WriteFile("www/style.css", "p{}");
  folder.WriteFile("www/hello.asp", "hello");
  // count.asp adds one to Session.n per request, so a second request with the same cookie answers
  // 2 and one without a cookie answers 1.
  folder.WriteFile("www/count.asp", "<% Session.n = (Session('n') || 0) + 1; %><%= Session.n %>");
  // mine.asp stores v only when the query carries a non-empty one, so a later request without v
  // echoes what the session already holds.
  folder.WriteFile("www/mine.asp",
                   "<% var v = String(Request.QueryString('v'));"
                   " if (v != 'undefined' && v != '') Session.v = v; %><%= Session('v') %>");
  // loop.asp never ends on its own. fail.asp throws the word "inside", which the checks look for
  // to confirm error text is not sent.
  folder.WriteFile("www/loop.asp", "<% while (true) {} %>");
  folder.WriteFile("www/fail.asp", "<% throw new Error('inside'); %>");
  // fields.asp answers the query, form and cookie counts as "q|f|c", which the input-limit rows
  // compare against.
  folder.WriteFile("www/fields.asp",
                   "<%= Request.QueryString.Count %>|<%= Request.Form.Count %>|"
                   "<%= Request.Cookies.Count %>");
  // redirect.asp and forge.asp pass query text straight into a Location header and an error
  // message, so the checks can see whether line breaks in it get through.
  folder.WriteFile("www/redirect.asp", "<% Response.Redirect(Request.QueryString('to')); %>");
  folder.WriteFile("www/forge.asp", "<% throw new Error(String(Request.QueryString('e'))); %>");
  folder.WriteFile("shop/index.asp", "shop at <%= Request.ServerVariables('SERVER_NAME') %>");
  folder.WriteFile("install/Admin/index.asp", "admin");
  // secret.txt lies one folder above www, as the target of the dot-dot rows.
  folder.WriteFile("secret.txt", "secret");
  // Files a site's folder holds that are never sent.
  for (const char* name : {".env", ".git/config", "x.bak", "x~", "db.sqlite"}) {
    folder.WriteFile(std::string("www/") + name, "secret");
  }
}

// Each row is requested with its own Host header, and a null body or content type is not checked.
// Every answer, whatever its status, is also searched for the words written in secret.txt and
// fail.asp.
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
      {"/.env", "localhost", 404, nullptr, nullptr},
      {"/.git/config", "localhost", 404, nullptr, nullptr},
      {"/x.bak", "localhost", 404, nullptr, nullptr},
      {"/x~", "localhost", 404, nullptr, nullptr},
      {"/db.sqlite", "localhost", 404, nullptr, nullptr},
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

  // The first request gets a cookie whose attributes are checked. Sending back only its name=value
  // pair, cut at the first ";", continues the count; a request without it starts again at 1.
  const auto first = client.Get("/count.asp");
  ASSERT_TRUE(first);
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_EQ(client.Get("/count.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}})->body, "2");
  EXPECT_EQ(client.Get("/count.asp")->body, "1");

  // 8000 bytes of form body is over the 4096-byte body limit named in ExpectInputLimitsHeld, so
  // the answer is 413.
  const auto large =
      client.Post("/hello.asp", std::string(8000, 'a'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
}

// Line breaks carried into a header value or a logged error must neither split the header nor
// start a log line of their own.
void ExpectHeadersAndLogLinesCannotBeForged(int port, const quarnix::testing::TempFolder& folder,
                                            const std::string& log_name) {
  httplib::Client client("127.0.0.1", port);
  const auto fine = client.Get("/redirect.asp?to=%2Fhello.asp");
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->status, 302);
  EXPECT_EQ(fine->get_header_value("Location"), "/hello.asp");
  // CRLF, a bare LF and a bare CR must each make the redirect fail with 500, with neither the
  // injected Set-Cookie nor a Location header sent.
  for (const char* to : {"%2Fhello.asp%0d%0aSet-Cookie:+forged=1", "%2Fx%0aSet-Cookie:+forged=1",
                         "%2Fx%0dSet-Cookie:+forged=1"}) {
    SCOPED_TRACE(to);
    const auto split = client.Get(std::string("/redirect.asp?to=") + to);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->status, 500);
    EXPECT_EQ(split->get_header_value("Set-Cookie"), "");
    EXPECT_EQ(split->get_header_value("Location"), "");
  }
  // The error text holds CRLF, a made-up log line and an escape sequence. The log must show them
  // escaped as "\r\n" and "\x1b" on the page's own line, never as a new line or a raw ESC byte.
  const auto forged =
      client.Get("/forge.asp?e=x%0d%0aquarnix-web:%20GET%20/admin%20forged%1b%5b2J");
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 500);
  const std::string log = folder.ReadFile(log_name);
  EXPECT_EQ(log.find("\nquarnix-web: GET /admin forged"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_NE(log.find("Error: x\\r\\nquarnix-web: GET /admin forged\\x1b[2J"), std::string::npos)
      << log;
}

// Symbolic links from www into shop, and includes through them, must not let the default site read
// or change the shop's files.
void ExpectSitesKeptApart(const quarnix::testing::TempFolder& folder, int port) {
  folder.WriteFile("shop/secret.inc", "<% var taken = 'the shop\\'s include'; %>");
  folder.WriteFile("shop/private.txt", "the shop's file");
  folder.WriteFile("www/flip/own.txt", "own file");
  folder.WriteFile("www/flip/part.inc", "<% var part = 'own part'; %>");
  folder.WriteFile("www/includer.asp", "<!-- #include file=\"flip/part.inc\" --><%= part %>");
  folder.WriteFile("www/steal.asp", "<!-- #include file=\"link.inc\" --><%= taken %>");
  folder.WriteFile("www/steal_virtual.asp",
                   "<!-- #include virtual=\"/shop_link/secret.inc\" --><%= taken %>");
  // Three links from www reach into shop: a file for an include, a file to serve, and a folder
  // used through a virtual include and a plain request.
  std::filesystem::create_symlink("../shop/secret.inc", folder.Join("www/link.inc"));
  std::filesystem::create_symlink("../shop/private.txt", folder.Join("www/private.txt"));
  std::filesystem::create_directory_symlink("../shop", folder.Join("www/shop_link"));
  const std::string shop_before = folder.ReadFile("shop/secret.inc") + folder.ReadFile("shop/private.txt");

  httplib::Client client("127.0.0.1", port);
  // Each path must get the given status and a body without "the shop".
  const auto expect_kept_out = [&](const std::string& path, int status) {
    SCOPED_TRACE(path);
    const auto response = client.Get(path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, status);
    EXPECT_EQ(response->body.find("the shop"), std::string::npos) << response->body;
  };
  expect_kept_out("/steal.asp", 500);
  expect_kept_out("/steal_virtual.asp", 500);
  expect_kept_out("/private.txt", 404);
  expect_kept_out("/shop_link/private.txt", 404);

  // While the flipper runs on www/flip with "../shop", 100 rounds of both requests must never
  // return shop text, and swaps() must end above zero.
  quarnix::testing::FolderFlipper flipper(folder.Join("www/flip"), "../shop");
  for (int i = 0; i < 100; ++i) {
    for (const char* path : {"/flip/own.txt", "/includer.asp"}) {
      const auto response = client.Get(path);
      ASSERT_TRUE(response) << path;
      ASSERT_EQ(response->body.find("the shop"), std::string::npos) << path << ": " << response->body;
    }
  }
  flipper.Stop();
  EXPECT_GT(flipper.swaps(), 0);
  // Once the flipper has stopped, the own part is served again, the shop's files are unchanged,
  // and the shop site still answers.
  EXPECT_EQ(client.Get("/includer.asp")->body, "own part");
  EXPECT_EQ(folder.ReadFile("shop/secret.inc") + folder.ReadFile("shop/private.txt"), shop_before);
  const auto shop = client.Get("/", {{"Host", "shop.example"}});
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->body, "shop at shop.example");
}

// Sends one request over loopback exactly as written and returns its first line without the CRLF.
// Reading stops at the first CRLF or the end of the stream, and a 20-second receive timeout bounds
// a server that never answers. A failed connect gives "".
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

// Raw requests put malformed bytes on the wire unchanged, and each status line is matched by
// prefix, so "HTTP/1.1 4" accepts any 4xx answer.
void ExpectBadRequestsRefused(int port, bool behind_front_end) {
  const std::string huge_header(20000, 'a');
  // Taking sizeof minus one keeps the embedded NUL and drops the terminator; a std::string built
  // from the pointer alone would stop at the NUL.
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
      {"header without a colon", "GET /missing.asp HTTP/1.1\r\nHost: a\r\nno colon\r\n\r\n",
       "HTTP/1.1 400", nullptr},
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
    // Behind a front end, only rows whose front-end status is "" are skipped, such as the body
    // over the limit.
    if (behind_front_end && c.front_end_status != nullptr && *c.front_end_status == '\0') continue;
    const std::string status = RawStatusLine(port, c.request);
    const auto is = [&status](const char* wanted) {
      return status.rfind(wanted, 0) == 0;
    };
    // rfind at position 0 is a prefix test; a front end's alternative counts only when the row
    // gives one.
    EXPECT_TRUE(is(c.status) || (behind_front_end && c.front_end_status && is(c.front_end_status)))
        << status;
  }
}

void ExpectInputLimitsHeld(int port, bool behind_front_end) {
  // `count` fields with names of two characters and `value`, joined by `separator`: short
  // enough for a query under the front ends' 8 KiB and a form under the 4096-byte body limit.
  const auto fields = [](int count, const char* separator, const char* value) {
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    for (int i = 0; i < count; ++i) {
      // Names are two base-36 digits, so up to 1296 distinct names: i = 37 gives "11".
      text += (i ? separator : "") + std::string{kDigits[i / 36], kDigits[i % 36]} + value;
    }
    return text;
  };
  // 1001 copies of the single name "a" show that the limit counts fields, not distinct names.
  std::string one_name_1001_times = "a";
  for (int i = 1; i < 1001; ++i) one_name_1001_times += "&a";
  const std::string long_cookie(5000, 'x');
  const struct {
    const char* name;
    std::string query;
    std::string form;  // "": a GET
    httplib::Headers headers;
    int status;
    const char* body;  // the page's answer, or a word of the refusal
    bool for_front_end;
  } cases[] = {
      {"form at the limit", "", fields(1000, "&", ""), {}, 200, "0|1000|0", true},
      {"form one past", "", fields(1001, "&", ""), {}, 413, "1000 fields", true},
      {"one name 1001 times", "", one_name_1001_times, {}, 413, "1000 fields", true},
      {"query at the limit", fields(1000, "&", ""), "", {}, 200, "1000|0|0", true},
      {"query one past", fields(1001, "&", ""), "", {}, 400, "1000 fields", true},
      {"cookies at the limit", "", "", {{"Cookie", fields(180, "; ", "=1")}}, 200, "0|0|180",
       true},
      {"cookies one past", "", "", {{"Cookie", fields(181, "; ", "=1")}}, 431, "180 cookies",
       true},
      {"cookie lines over 8 KiB together", "", "",
       {{"Cookie", "a=" + long_cookie}, {"Cookie", "b=" + long_cookie}}, 431, "8192 bytes", false},
  };
  httplib::Client client("127.0.0.1", port);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (behind_front_end && !c.for_front_end) continue;
    // The query is always appended, so a POST row still reaches fields.asp, with an empty query.
    const std::string target = "/fields.asp?" + c.query;
    const auto response =
        c.form.empty()
            ? client.Get(target, c.headers)
            : client.Post(target, c.headers, c.form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_NE(response->body.find(c.body), std::string::npos) << response->body;
  }
  // After all the refusals, an ordinary page must still be served.
  const auto plain = client.Get("/hello.asp");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->body, "hello");
}

// Starts one request to loop.asp, which must end with 500, then `clients` threads that each do a
// session round trip and a plain request. Returns how many got "1", "2" and "hello", for the
// caller to compare with `clients`.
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

// Each page tries to outlast one ceiling. raise.asp catches whatever its inner loop throws and
// loops again. builtin.asp spends its time in one indexOf over an array of length 2147483647.
// hog.asp keeps allocating and flood.asp keeps writing, both ignoring errors. ScriptTimeout is set
// high so the server's ceiling applies.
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

// Two seconds, 16 MiB of script memory and 1000000 bytes of output: the same numbers the log texts
// checked below quote.
std::vector<std::string> AttackLimitOptions() {
  return {"--max-script-time", "2", "--script-memory", "16", "--max-response", "1000000"};
}

// Two copies of each page run at once, and each must end with 500 and a short body while the shop
// site still answers. Once all have returned, the log must name each page with the limit it hit.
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

// Neither page finishes on its own, so none may have answered within the first second. Stop must
// then return 0 while both still run, and the threads are joined only once the server is gone.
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

// Each client stores its own value and must read it back with its cookie; a result below `clients`
// means a value was lost or came back from another session.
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

// Reads the Uid line of /proc/PID/status and expects the real, effective and saved IDs all to be
// nobody's; the fourth field, the filesystem ID, is not checked.
void ExpectRunsAsNobody(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  const std::string status((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string nobody_uid = std::to_string(getpwnam("nobody")->pw_uid);
  EXPECT_NE(status.find("\nUid:\t" + nobody_uid + "\t" + nobody_uid + "\t" + nobody_uid),
            std::string::npos)
      << status;
}

}  // namespace quarnix::page_server::testing
