#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors/error_codes.h"
#include "platform/testing/http_recorder.h"

namespace quarnix::platform {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
 protected:
  HttpRequest Request() const {
    HttpRequest request;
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
  EXPECT_EQ(request.rfind("POST /update/update123.cfm?ip=1.2.3.4&A=1 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: HTTP\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nContent-Length: 2\r\n"), std::string::npos);
  EXPECT_EQ(request.find("Accept:"), std::string::npos);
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
  const std::string big(65, 'x');
  const std::string limit(64, 'y');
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
    if (c.code == kErrorSuccess) {
      EXPECT_EQ(response.status, c.status);
      EXPECT_EQ(response.body, c.body);
    }
  }
}

TEST_F(HttpClientTest, ASilentServerEndsInATimeOut) {
  server_.StaySilent();
  HttpRequest request = Request();
  request.time_limit = 300ms;
  HttpResponse response;
  EXPECT_EQ(HttpPost(request, &response), kErrorInternetTimeout);
}

TEST_F(HttpClientTest, NobodyListening) {
  HttpRequest request = Request();
  request.url = "http://127.0.0.1:1/update/update123.cfm?ip=";
  HttpResponse response;
  EXPECT_EQ(HttpPost(request, &response), kErrorInternetCannotConnect);
  request.url = "ftp://127.0.0.1/x";
  EXPECT_EQ(HttpPost(request, &response), kErrorInternetInvalidUrl);
}

TEST_F(HttpClientTest, NeverThroughAProxy) {
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  server_.AnswerBody("direct");
  HttpResponse response;
  EXPECT_EQ(HttpPost(Request(), &response), kErrorSuccess);
  EXPECT_EQ(response.body, "direct");
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace quarnix::platform
