/*
 * Exercises HttpProtocol through its Read, Answer, phase and TimedOut calls, and
 * RenderHttpResponse directly. Most cases go through Feed, which hands bytes over in pieces the
 * way a socket might deliver them, so that a head split at any byte must read the same as one
 * arriving whole. The cases cover refusals and their statuses, limits checked while bytes arrive,
 * pipelined requests, the header fields a handler receives, phase changes and their timeout
 * answers, keep-alive decisions, and header fields left out when rendering. SmallLimits shrinks
 * the limits so that short inputs can cross them.
 */
#include "platform/http_server/http_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::platform {
namespace {

// Only these four limits are set; every other field keeps its ConnectionLimits default. With a
// 64-byte line limit, a 100-byte target gives 414 and a 100-byte header value gives 431. A 16-byte
// body limit makes Content-Length 17 a 413. A count limit of 5 makes Host plus A to E, six fields,
// a 431.
ConnectionLimits SmallLimits() {
  ConnectionLimits limits;
  limits.max_header_line_bytes = 64;
  limits.max_header_bytes = 256;
  limits.max_header_count = 5;
  limits.max_body_bytes = 16;
  return limits;
}

// Feeds `bytes` `piece` bytes at a time, as they might arrive, until the protocol has a step
// other than "need more"; the input left over is in *rest.
StreamStep Feed(HttpProtocol& protocol, const std::string& bytes, std::size_t piece,
                std::string* rest, std::size_t* fed = nullptr) {
  // The input grows by one piece before each Read, and Read erases what it used. The last piece
  // may be short, because substr clamps at the end, so `at` can end up past bytes.size().
  std::string input;
  StreamStep step;
  std::size_t at = 0;
  while (at < bytes.size()) {
    input += bytes.substr(at, piece);
    at += piece;
    step = protocol.Read(&input);
    if (step.kind != StreamStep::kNeedMore) break;
  }
  *rest = input + (at < bytes.size() ? bytes.substr(at) : "");
  if (fed != nullptr) *fed = at;
  return step;
}

// The first 12 characters are "HTTP/1.1 " and the three-digit status, for example "HTTP/1.1 413".
std::string StatusOf(const StreamStep& step) { return step.output.substr(0, 12); }

// `target` and `body` are checked only when `status` is nullptr.
struct Case {
  const char* name;
  std::string bytes;
  const char* status;  // the refusal's status line start, or nullptr for a request
  const char* target;
  const char* body;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ReadTest : public ::testing::TestWithParam<Case> {};

// Every case fed whole and byte by byte: a head split anywhere reads the same.
TEST_P(ReadTest, ReadsOrRefuses) {
  const Case& c = GetParam();
  // Each case is fed twice, whole and then one byte per Read. A new protocol is built each time
  // because it keeps state between reads.
  for (const std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
    SCOPED_TRACE(piece);
    HttpProtocol protocol(SmallLimits());
    std::string rest;
    const StreamStep step = Feed(protocol, c.bytes, piece, &rest);
    if (c.status == nullptr) {
      ASSERT_EQ(step.kind, StreamStep::kRequest) << step.output;
      EXPECT_EQ(step.request.target, c.target);
      EXPECT_EQ(step.request.body, c.body);
    } else {
      ASSERT_EQ(step.kind, StreamStep::kAnswer);
      EXPECT_EQ(StatusOf(step), c.status) << step.output;
      // Every refusal in the table must also end the connection.
      EXPECT_TRUE(step.close_after);
    }
  }
}

// The name generator uses Case::name, so each name must be unique and usable as a test name. The
// two control-byte cases pass an explicit length so the string is built past the embedded NUL
// instead of stopping at it. A Content-Length too large to hold is a 413, not a 400, while "-1" is
// not a number and gives 400.
INSTANTIATE_TEST_SUITE_P(
    Requests, ReadTest,
    ::testing::Values(
        Case{"Get", "GET /a?b=1 HTTP/1.1\r\nHost: h\r\n\r\n", nullptr, "/a?b=1", ""},
        Case{"BareLineFeeds", "GET /a HTTP/1.1\nHost: h\n\n", nullptr, "/a", ""},
        Case{"BlankLinesBefore", "\r\n\r\nGET /a HTTP/1.1\r\nHost: h\r\n\r\n", nullptr, "/a", ""},
        Case{"Http10WithoutHost", "GET /a HTTP/1.0\r\n\r\n", nullptr, "/a", ""},
        Case{"Body", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", nullptr,
             "/p", "hello"},
        Case{"SameLengthTwice",
             "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nhi",
             nullptr, "/p", "hi"},
        Case{"BodyAtTheLimit",
             "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 16\r\n\r\n0123456789abcdef",
             nullptr, "/p", "0123456789abcdef"},
        Case{"BodyOverTheLimit", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 17\r\n\r\n",
             "HTTP/1.1 413", nullptr, nullptr},
        Case{"HugeLength",
             "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 99999999999999999999999\r\n\r\n",
             "HTTP/1.1 413", nullptr, nullptr},
        Case{"TwoLengths",
             "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
             "HTTP/1.1 400", nullptr, nullptr},
        Case{"LengthNoNumber", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n",
             "HTTP/1.1 400", nullptr, nullptr},
        Case{"Chunked", "POST /p HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n",
             "HTTP/1.1 501", nullptr, nullptr},
        Case{"UnknownExpectation", "GET / HTTP/1.1\r\nHost: h\r\nExpect: magic\r\n\r\n",
             "HTTP/1.1 417", nullptr, nullptr},
        Case{"NoHost", "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", "HTTP/1.1 400", nullptr,
             nullptr},
        Case{"TwoHosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400",
             nullptr, nullptr},
        Case{"NoColon", "GET / HTTP/1.1\r\nHost: h\r\nno colon\r\n\r\n", "HTTP/1.1 400",
             nullptr, nullptr},
        Case{"SpaceBeforeColon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", "HTTP/1.1 400", nullptr,
             nullptr},
        Case{"FoldedLine", "GET / HTTP/1.1\r\nHost: h\r\nX: a\r\n b\r\n\r\n", "HTTP/1.1 400",
             nullptr, nullptr},
        Case{"ControlByteInValue", std::string("GET / HTTP/1.1\r\nHost: h\0\r\n\r\n", 29),
             "HTTP/1.1 400", nullptr, nullptr},
        Case{"ControlByteInTarget", std::string("GET /a\0b HTTP/1.1\r\nHost: h\r\n\r\n", 31),
             "HTTP/1.1 400", nullptr, nullptr},
        Case{"NoVersion", "GET /\r\n\r\n", "HTTP/1.1 400", nullptr, nullptr},
        Case{"Nonsense", "NONSENSE\r\n\r\n", "HTTP/1.1 400", nullptr, nullptr},
        Case{"OtherVersion", "GET / HTTP/2.0\r\nHost: h\r\n\r\n", "HTTP/1.1 505", nullptr,
             nullptr},
        Case{"LongRequestLine", "GET /" + std::string(100, 'a') + " HTTP/1.1\r\n\r\n",
             "HTTP/1.1 414", nullptr, nullptr},
        Case{"LongHeaderLine", "GET / HTTP/1.1\r\nX: " + std::string(100, 'a') + "\r\n\r\n",
             "HTTP/1.1 431", nullptr, nullptr},
        Case{"HeadersOverTheTotal",
             "GET / HTTP/1.1\r\nHost: h\r\nA: " + std::string(60, 'a') + "\r\nB: " +
                 std::string(60, 'b') + "\r\nC: " + std::string(60, 'c') + "\r\nD: " +
                 std::string(60, 'd') + "\r\n\r\n",
             "HTTP/1.1 431", nullptr, nullptr},
        Case{"TooManyHeaders",
             "GET / HTTP/1.1\r\nHost: h\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\nE: 1\r\n\r\n",
             "HTTP/1.1 431", nullptr, nullptr},
        Case{"EndlessBlankLines", std::string(300, '\n'), "HTTP/1.1 431", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A limit is judged while the bytes arrive: the refusal comes long before a client sending
// far more than the limit has sent it all.
TEST(HttpProtocolTest, RefusesBeforeHoldingMoreThanTheLimit) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"request line", "GET /" + std::string(100000, 'a')},
      {"header line", "GET / HTTP/1.1\r\nX: " + std::string(100000, 'a')},
      {"many headers", "GET / HTTP/1.1\r\nHost: h\r\n" + [] {
         // Ten thousand "A: 1" lines, 60000 bytes, far past both the count and the total limit.
         std::string many;
         for (int i = 0; i < 10000; ++i) many += "A: 1\r\n";
         return many;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpProtocol protocol(SmallLimits());
    std::string rest;
    std::size_t fed = 0;
    // 16-byte pieces let the refusal arrive well before all the bytes have been fed.
    const StreamStep step = Feed(protocol, c.bytes, 16, &rest, &fed);
    EXPECT_EQ(step.kind, StreamStep::kAnswer);
    // The refusal must come within one piece of the 256-byte header total: 256 plus 16 bytes.
    // Anything more would mean the protocol held on to bytes beyond its limit.
    EXPECT_LE(fed, 256u + 16u);
  }
}

TEST(HttpProtocolTest, PipelinedRequestsComeOneAfterTheOther) {
  HttpProtocol protocol(SmallLimits());
  // The second request's one-byte body "x" runs straight into the third request line, so only
  // Content-Length marks where the body ends.
  std::string input =
      "GET /1 HTTP/1.1\r\nHost: h\r\n\r\nPOST /2 HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\n"
      "xGET /3 HTTP/1.1\r\nHost: h\r\n\r\n";
  for (const char* target : {"/1", "/2", "/3"}) {
    const StreamStep step = protocol.Read(&input);
    ASSERT_EQ(step.kind, StreamStep::kRequest) << target;
    EXPECT_EQ(step.request.target, target);
    // Starts true so the test can see Answer set it to false. Answer must be called before the
    // next Read.
    bool close_after = true;
    protocol.Answer(HttpResponse{}, &close_after);
    EXPECT_FALSE(close_after);
  }
  // The three Reads erased every byte. The next Read on empty input waits for more and reports the
  // idle phase.
  EXPECT_TRUE(input.empty());
  EXPECT_EQ(protocol.Read(&input).kind, StreamStep::kNeedMore);
  EXPECT_EQ(protocol.phase(), StreamPhase::kIdle);
}

TEST(HttpProtocolTest, HeadersTheHandlerSees) {
  HttpProtocol protocol(SmallLimits());
  // The lowercase "host" shows that field names are matched regardless of case. The two Cookie
  // lines come back joined with "; ", in the order they arrived.
  std::string input =
      "POST /f HTTP/1.1\r\nhost: shop\r\nCookie: a=1\r\nContent-Type: text/x\r\ncookie: b=2\r\n"
      "Content-Length: 0\r\n\r\n";
  const StreamStep step = protocol.Read(&input);
  ASSERT_EQ(step.kind, StreamStep::kRequest);
  EXPECT_EQ(step.request.method, "POST");
  EXPECT_EQ(step.request.host, "shop");
  EXPECT_EQ(step.request.cookie_header, "a=1; b=2");
  EXPECT_EQ(step.request.content_type, "text/x");
}

TEST(HttpProtocolTest, PhasesFollowTheRequest) {
  HttpProtocol protocol(SmallLimits());
  std::string input;
  EXPECT_EQ(protocol.phase(), StreamPhase::kIdle);
  // No byte has arrived yet, so a timeout closes the connection without an answer.
  EXPECT_EQ(protocol.TimedOut(), "");  // nothing was asked: closed without an answer
  input = "GE";
  // The step is discarded; only the phase that follows matters here.
  protocol.Read(&input);
  EXPECT_EQ(protocol.phase(), StreamPhase::kRequestLine);
  input += "T / HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nExpect: 100-continue\r\n";
  protocol.Read(&input);
  EXPECT_EQ(protocol.phase(), StreamPhase::kHeaders);
  input += "\r\nab";
  // The head is complete but 2 of the 4 body bytes are missing. The step asks for more and carries
  // the interim 100 Continue, because the request sent Expect: 100-continue.
  const StreamStep waiting = protocol.Read(&input);
  EXPECT_EQ(waiting.kind, StreamStep::kNeedMore);
  EXPECT_EQ(waiting.output, "HTTP/1.1 100 Continue\r\n\r\n");
  EXPECT_EQ(protocol.phase(), StreamPhase::kBody);
  // Once a request has begun, a timeout answers 408 instead of closing silently.
  EXPECT_EQ(protocol.TimedOut().substr(0, 12), "HTTP/1.1 408");
  input += "cd";
  EXPECT_EQ(protocol.Read(&input).request.body, "abcd");
}

TEST(HttpProtocolTest, AnswersKeepOrCloseTheConnection) {
  const struct {
    const char* name;
    const char* request;
    bool closes;
    const char* connection_header;  // nullptr: none
    bool has_body;
  } cases[] = {
      {"1.1", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", false, nullptr, true},
      {"1.1 close", "GET / HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n", true, "close",
       true},
      {"1.0", "GET / HTTP/1.0\r\n\r\n", true, "close", true},
      {"1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false,
       "keep-alive", true},
      {"HEAD", "HEAD / HTTP/1.1\r\nHost: h\r\n\r\n", false, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpProtocol protocol(SmallLimits());
    std::string input = c.request;
    ASSERT_EQ(protocol.Read(&input).kind, StreamStep::kRequest);
    HttpResponse response;
    response.body = "body!";
    bool close_after = false;
    const std::string answer = protocol.Answer(response, &close_after);
    EXPECT_EQ(close_after, c.closes);
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\r\nContent-Length: 5\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("\r\nConnection: ") != std::string::npos, c.connection_header != nullptr);
    if (c.connection_header) {
      EXPECT_NE(answer.find(std::string("\r\nConnection: ") + c.connection_header + "\r\n"),
                std::string::npos);
    }
    // The answer ends with the five body bytes only when the body was sent. For HEAD it ends at
    // the blank line after the head.
    EXPECT_EQ(answer.size() > 5 && answer.substr(answer.size() - 5) == "body!", c.has_body);
  }
}

// A header value with a line break would end the head early and let a page write headers
// (or a whole second answer) of its choosing; such a field is left out.
TEST(HttpProtocolTest, RenderLeavesOutFieldsThatWouldSplitTheHead) {
  HttpResponse response;
  // The Location value holds CRLF, "Bad Name" has a space, so it is not a token, and the handler's
  // own Content-Length is replaced by the one computed from the body.
  response.headers = {{"Location", "/a\r\nSet-Cookie: x=1"},
                      {"Bad Name", "v"},
                      {"Content-Length", "1"},
                      {"X-Ok", "fine\tvalue"}};
  // An empty `connection` leaves the Connection header out. The body is empty, so the computed
  // length is 0.
  const std::string answer = RenderHttpResponse(response, true, "");
  EXPECT_EQ(answer.find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(answer.find("Bad Name"), std::string::npos);
  EXPECT_EQ(answer.find("Content-Length: 1\r\n"), std::string::npos);
  EXPECT_NE(answer.find("\r\nX-Ok: fine\tvalue\r\n"), std::string::npos);
  EXPECT_NE(answer.find("\r\nContent-Length: 0\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quarnix::platform
