/*
 * Runs HttpPost against local HttpRecorder servers, which send back a raw answer set beforehand
 * and keep each raw request they receive. The tests check the exact request that goes out, answers
 * of many shapes mapped to status, body or error code, a time-out, a closed port, a scheme other
 * than HTTP, redirects and an ignored proxy variable. Each call builds its request with Request(),
 * so only the field under test changes.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/testing/http_recorder.h"

namespace quarnix::platform {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
 protected:
  // The body limit of 64 keeps the at-limit and past-limit answers short, and the two-byte body
  // gives a Content-Length of 2.
  HttpRequest Request() const {
    HttpRequest request;
    // The recorder's host:port goes into the address, so every request reaches this test's own
    // server.
    request.url = "http://" + server_.server() + "/update/update123.cfm?ip=1.2.3.4&A=1";
    request.agent = "HTTP";
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.body = "\r\n";
    request.time_limit = 5s;
    request.body_limit = 64;
    return request;
  }

  testing::HttpRecorder server_;
};

TEST_F(HttpClientTest, SendsThePostAsWinInetWouldAndReadsTheAnswer) {
  server_.AnswerBody("QelZIP=new");
  HttpResponse response;
  ASSERT_EQ(HttpPost(Request(), &response), kErrorSuccess);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "QelZIP=new");
  ASSERT_EQ(server_.requests().size(), 1u);
  const std::string request = server_.requests()[0];
  // rfind from position 0 tests for a prefix: the request line must open the request.
  EXPECT_EQ(request.rfind("POST /update/update123.cfm?ip=1.2.3.4&A=1 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: HTTP\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nContent-Length: 2\r\n"), std::string::npos);
  // HttpPost drops libcurl's own Accept line, so the text must not show up anywhere.
  EXPECT_EQ(request.find("Accept:"), std::string::npos);
  // The blank line that ends the head, followed by the two-byte body.
  EXPECT_EQ(request.substr(request.size() - 6), "\r\n\r\n\r\n");  // the head's end, then the body
}

TEST_F(HttpClientTest, AnswersOfEveryShape) {
  struct Case {
    const char* name;
    std::string raw;
    int code;
    long status;
    const char* body;
  };
  // 65 bytes is one past the limit; an answer of exactly 64 bytes must still come through.
  const std::string big(65, 'x');
  const std::string limit(64, 'y');
  // When a Content-Length is shorter than what follows it, reading stops at the length and the
  // extra bytes are dropped; when it is longer, the early close counts as an aborted connection.
  const Case cases[] = {
      {"no length, read to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nA=1&AMP;B=2", kErrorSuccess, 200, "A=1&AMP;B=2"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nA=1\r\n0\r\n\r\n", kErrorSuccess, 200, "A=1"},
      {"length shorter than the body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nA=1&AMP;B=2", kErrorSuccess, 200, "A=1"},
      {"length longer than the body", "HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\nA=1", kErrorInternetConnectionAborted, 0, ""},
      {"status 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nERROR", kErrorSuccess, 404, "ERROR"},
      {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", kErrorSuccess, 200, ""},
      {"exactly the limit", "HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + limit, kErrorSuccess, 200, limit.c_str()},
      {"past the limit", "HTTP/1.1 200 OK\r\n\r\n" + big, kErrorInsufficientBuffer, 0, ""},
      {"not HTTP", "SMTP ready\r\n", kErrorHttpInvalidServerResponse, 0, ""},
      {"nothing", "", kErrorInternetConnectionReset, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Answer(c.raw);
    HttpResponse response;
    EXPECT_EQ(HttpPost(Request(), &response), c.code);
    // Status and body are compared only for successful calls; for failures only the code is
    // checked.
    if (c.code == kErrorSuccess) {
      EXPECT_EQ(response.status, c.status);
      EXPECT_EQ(response.body, c.body);
    }
  }
}

// The recorder accepts the connection and never answers, so only the 300 ms limit ends the call.
TEST_F(HttpClientTest, ASilentServerEndsInATimeOut) {
  server_.StaySilent();
  HttpRequest request = Request();
  request.time_limit = 300ms;
  HttpResponse response;
  EXPECT_EQ(HttpPost(request, &response), kErrorInternetTimeout);
}

TEST_F(HttpClientTest, NobodyListening) {
  HttpRequest request = Request();
  // Nothing listens on port 1 of the loopback address, so the connection is refused.
  request.url = "http://127.0.0.1:1/update/update123.cfm?ip=";
  HttpResponse response;
  EXPECT_EQ(HttpPost(request, &response), kErrorInternetCannotConnect);
  request.url = "ftp://127.0.0.1/x";
  EXPECT_EQ(HttpPost(request, &response), kErrorInternetInvalidUrl);
}

// A moved update server: the request follows the redirect as WinINet does, a few hops at most
// and never to a scheme other than HTTP(S).
TEST_F(HttpClientTest, FollowsRedirectsWithinTheLimitAndOnlyToHttp) {
  testing::HttpRecorder moved;
  moved.AnswerBody("QelZIP=moved");
  // Builds a redirect answer with an empty body that closes the connection, so every hop is a
  // fresh request.
  const auto to = [](const std::string& status, const std::string& location) {
    return "HTTP/1.1 " + status + "\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  };
  const std::string target = "http://" + moved.server() + "/new/update.cfm";
  struct Case {
    const char* name;
    std::string answer;
    int code;
    const char* verb;  // of the request the moved server saw, nullptr: none reached it
  };
  const Case cases[] = {
      {"302 goes on as a GET", to("302 Found", target), kErrorSuccess, "GET"},
      {"301 goes on as a GET", to("301 Moved Permanently", target), kErrorSuccess, "GET"},
      {"307 keeps the POST", to("307 Temporary Redirect", target), kErrorSuccess, "POST"},
      {"to another scheme", to("302 Found", "ftp://127.0.0.1/update"), kErrorHttpRedirectFailed,
       nullptr},
      {"to a file", to("302 Found", "file:///etc/passwd"), kErrorHttpRedirectFailed, nullptr},
      {"to itself, again and again", to("302 Found", "/update/update123.cfm"),
       kErrorHttpRedirectFailed, nullptr},
  };
  // Both recorders keep counting across the cases, so each case compares against the counts left
  // by the one before.
  std::size_t seen_before = 0;
  std::size_t moved_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Answer(c.answer);
    HttpResponse response;
    EXPECT_EQ(HttpPost(Request(), &response), c.code);
    const std::vector<std::string> requests = moved.requests();
    if (c.verb != nullptr) {
      EXPECT_EQ(response.body, "QelZIP=moved");
      ASSERT_EQ(requests.size(), moved_before + 1);
      // After a 301 or 302 the moved server must see a GET, and after a 307 it must see the POST.
      EXPECT_EQ(requests.back().rfind(std::string(c.verb) + " /new/update.cfm HTTP/1.1", 0), 0u)
          << requests.back();
    } else {
      // A refused redirect must never reach the moved server.
      EXPECT_EQ(requests.size(), moved_before);
    }
    moved_before = requests.size();
    // The first request, then at most the limit's number of redirects.
    const std::size_t seen = server_.requests().size();
    // One call may reach this server at most six times: the first request and then five redirects.
    // The redirect back to itself keeps going until that limit is reached.
    EXPECT_LE(seen - seen_before, static_cast<std::size_t>(kDefaultHttpRedirectLimit) + 1);
    seen_before = seen;
  }
}

TEST_F(HttpClientTest, NeverThroughAProxy) {
  // If the variable were honoured, the call would go to a closed port and fail to connect.
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  server_.AnswerBody("direct");
  HttpResponse response;
  EXPECT_EQ(HttpPost(Request(), &response), kErrorSuccess);
  EXPECT_EQ(response.body, "direct");
  // Removed so that later tests in the same process do not see it.
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace quarnix::platform
