#include "platform/http_server/stream_server.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/http_server/http_listener.h"
#include "platform/testing/raw_connection.h"
#include "platform/testing/slow_clients.h"

namespace quarnix::platform {
namespace {

// A handler that fails is answered 500 and the connection goes on; Stop ends the server while
// a client is still sending its request, and the page being run finishes first.
TEST(StreamServerTest, AnswersAFailingHandlerAndStopsBesideOpenConnections) {
  ListenerSettings settings;
  settings.limits.workers = 1;
  HttpListener listener(settings, [](const HttpRequest& request) {
    if (request.target == "/throw") throw std::runtime_error("the page failed");
    HttpResponse response;
    response.body = request.method + " " + request.target + " " + request.body;
    return response;
  });
  ASSERT_EQ(listener.Bind(), "");
  std::thread serving([&listener] { listener.RunUntilSignalled(); });
  testing::RawConnection unfinished(listener.port());
  ASSERT_TRUE(unfinished.Send("GET / HTTP/1.1\r\nHost: a\r\n"));
  const std::vector<testing::PlainAnswer> answers = testing::PipelinedAnswers(
      listener.port(),
      "GET /throw HTTP/1.1\r\nHost: a\r\n\r\n"
      "POST /p HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status_line, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(answers[1].body, "POST /p abc");
  listener.Stop();
  serving.join();
  EXPECT_TRUE(unfinished.ClosedWithin(30000));
}

}  // namespace
}  // namespace quarnix::platform
