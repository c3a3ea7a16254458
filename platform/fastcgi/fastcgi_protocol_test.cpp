/*
 * Drives FastCgiProtocol with hand-built record streams. Pair, Begin, Request and Params build the
 * bytes a front end would send, Feed pushes them in pieces as a socket might deliver them, and
 * Records splits the protocol's output back into records to check. The cases cover whole requests
 * in any split, the stdout and end-request answer, each limit's refusal, the multiplexing, role
 * and management answers, and the phases behind the connection's deadlines.
 */
#include "platform/fastcgi/fastcgi_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quarnix::platform {
namespace {

// Small limits keep the over-limit cases short: 512 bytes and 68 pairs of parameters, 16 bytes of
// body.
ConnectionLimits SmallLimits() {
  ConnectionLimits limits;
  limits.max_header_bytes = 256;  // parameters: 512 bytes
  limits.max_header_count = 4;    // parameters: 4 + kFrontEndVariables
  limits.max_body_bytes = 16;
  return limits;
}

// Encodes a pair as TakeLength decodes it; a length of 600 takes the four-byte form 0x80 0x00 0x02
// 0x58.
std::string Pair(const std::string& name, const std::string& value) {
  std::string pair;
  for (const std::size_t length : {name.size(), value.size()}) {
    if (length < 128) {
      pair += static_cast<char>(length);
    } else {
      pair += static_cast<char>(0x80 | (length >> 24));
      pair += static_cast<char>((length >> 16) & 0xff);
      pair += static_cast<char>((length >> 8) & 0xff);
      pair += static_cast<char>(length & 0xff);
    }
  }
  return pair + name + value;
}

// The begin body: role big-endian, the keep flag, five reserved zero bytes, 8 bytes in all.
std::string Begin(std::uint16_t id, bool keep, std::uint16_t role = 1) {
  return FastCgiRecord(kFastCgiBeginRequest, id,
                       std::string{static_cast<char>(role >> 8), static_cast<char>(role & 0xff),
                                   static_cast<char>(keep ? 1 : 0), 0, 0, 0, 0, 0});
}

// A whole request as nginx sends it: its parameters and body in records of their own.
std::string Request(std::uint16_t id, bool keep, const std::string& params,
                    const std::string& body) {
  // Each stream ends with an empty record: one closes the parameters, the other the body.
  std::string bytes = Begin(id, keep) + FastCgiRecord(kFastCgiParams, id, params) +
                      FastCgiRecord(kFastCgiParams, id, "");
  if (!body.empty()) bytes += FastCgiRecord(kFastCgiStdin, id, body);
  return bytes + FastCgiRecord(kFastCgiStdin, id, "");
}

std::string Params(const std::string& method, const std::string& length) {
  return Pair("REQUEST_METHOD", method) + Pair("REQUEST_URI", "/a?b=1") +
         Pair("HTTP_HOST", "shop") + Pair("REMOTE_ADDR", "10.0.0.1") + Pair("HTTPS", "on") +
         Pair("HTTP_COOKIE", "c=1") + Pair("CONTENT_TYPE", "text/x") +
         Pair("CONTENT_LENGTH", length);
}

// Feeds `bytes` `piece` at a time until a step other than "need more"; the output of the
// steps on the way is added to the last one's.
StreamStep Feed(FastCgiProtocol& protocol, const std::string& bytes, std::size_t piece,
                std::size_t* fed = nullptr) {
  std::string input;
  StreamStep step;
  std::string output;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // `at` may pass bytes.size() on the last piece; substr then takes only what is left.
    input += bytes.substr(at, piece);
    at += piece;
    step = protocol.Read(&input);
    output += step.output;
    if (step.kind != StreamStep::kNeedMore) break;
  }
  step.output = output;
  if (fed != nullptr) *fed = at;
  return step;
}

// The records in `bytes`: type, request id, content.
struct Record {
  int type;
  int id;
  std::string content;
};
// Mirrors Read's header parsing, padding skipped; a trailing partial header is left out.
std::vector<Record> Records(const std::string& bytes) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t length = (byte(4) << 8) | byte(5);
    records.push_back({byte(1), (byte(2) << 8) | byte(3), bytes.substr(at + 8, length)});
    at += 8 + length + byte(6);
  }
  return records;
}

TEST(FastCgiProtocolTest, ReadsARequestWhateverItsPieces) {
  const std::string bytes = Request(1, false, Params("POST", "3"), "abc");
  // The whole stream at once, one byte at a time, and 7-byte pieces, fewer than a header's 8, so
  // headers are split across reads.
  for (const std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(piece);
    FastCgiProtocol protocol(SmallLimits());
    const StreamStep step = Feed(protocol, bytes, piece);
    ASSERT_EQ(step.kind, StreamStep::kRequest);
    EXPECT_EQ(step.request.method, "POST");
    EXPECT_EQ(step.request.target, "/a?b=1");
    EXPECT_EQ(step.request.host, "shop");
    EXPECT_EQ(step.request.remote_addr, "10.0.0.1");
    EXPECT_TRUE(step.request.https);
    EXPECT_EQ(step.request.cookie_header, "c=1");
    EXPECT_EQ(step.request.content_type, "text/x");
    EXPECT_EQ(step.request.body, "abc");
  }
}

TEST(FastCgiProtocolTest, AnswersAsStandardOutputThenEndsTheRequest) {
  const struct {
    const char* name;
    bool keep;
    const char* method;
    bool closes;
    bool has_body;
  } cases[] = {
      {"closing", false, "GET", true, true},
      {"kept", true, "GET", false, true},
      {"HEAD", false, "HEAD", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FastCgiProtocol protocol(SmallLimits());
    std::string input = Request(7, c.keep, Params(c.method, ""), "");
    ASSERT_EQ(protocol.Read(&input).kind, StreamStep::kRequest);
    HttpResponse response;
    response.status = 404;
    response.reason = "Not Found";
    // The Location value carries a line break, so the whole field must be dropped rather than
    // split into a second header; X-Ok passes.
    response.headers = {{"Location", "/x\r\nSet-Cookie: a=1"}, {"X-Ok", "1"}};
    response.body = "gone";
    // close_after starts opposite to the expected value, so the check proves Answer wrote it.
    bool close_after = !c.closes;
    const std::vector<Record> records = Records(protocol.Answer(response, &close_after));
    EXPECT_EQ(close_after, c.closes);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, kFastCgiStdout);
    EXPECT_EQ(records[0].id, 7);
    // A HEAD answer keeps Content-Length 4 but leaves "gone" out.
    EXPECT_EQ(records[0].content,
              std::string("Status: 404 Not Found\r\nContent-Type: text/html\r\nX-Ok: 1\r\n"
                          "Content-Length: 4\r\n\r\n") + (c.has_body ? "gone" : ""));
    EXPECT_EQ(records[1].type, kFastCgiStdout);
    EXPECT_EQ(records[1].content, "");
    EXPECT_EQ(records[2].type, kFastCgiEndRequest);
    // Eight zero bytes: application status 0 and kRequestComplete.
    EXPECT_EQ(records[2].content, std::string(8, '\0'));
    if (!c.closes) {
      // The kept connection carries the next request.
      std::string next = Request(8, true, Params("GET", ""), "");
      // Works only because Render reset the protocol to kBegin after the answer.
      EXPECT_EQ(protocol.Read(&next).kind, StreamStep::kRequest);
    }
  }
}

TEST(FastCgiProtocolTest, RefusesWhatIsOverTheLimits) {
  std::string many;
  // 69 pairs, one over the 68 allowed.
  for (std::size_t i = 0; i < 4 + kFrontEndVariables + 1; ++i) many += Pair("V", "1");
  const struct {
    const char* name;
    std::string bytes;
    const char* status;
  } cases[] = {
      {"body over the limit", Request(1, true, Params("POST", "17"), std::string(17, 'a')),
       "Status: 413"},
      {"body longer than its length", Request(1, true, Params("POST", "3"), std::string(40, 'a')),
       "Status: 413"},
      {"length no number", Request(1, true, Params("POST", "x"), ""), "Status: 400"},
      {"parameters too large", Request(1, true, Pair("X", std::string(600, 'a')), ""),
       "Status: 431"},
      {"too many parameters", Request(1, true, many, ""), "Status: 431"},
      {"malformed parameters", Request(1, true, "\x05" "ab", ""), "Status: 400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FastCgiProtocol protocol(SmallLimits());
    const StreamStep step = Feed(protocol, c.bytes, 5);
    ASSERT_EQ(step.kind, StreamStep::kAnswer);
    const std::vector<Record> records = Records(step.output);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].content.rfind(c.status, 0), 0u) << records[0].content;
    EXPECT_EQ(records[2].type, kFastCgiEndRequest);
  }
}

// Parameters far beyond the limit are refused once the limit is passed, not once they end.
TEST(FastCgiProtocolTest, RefusesParametersBeforeHoldingThemAll) {
  std::string bytes = Begin(1, false);
  // Each record holds an 11-byte pair, so the 512-byte limit is passed at the 47th record: 16 + 47
  // × 19 = 909 bytes, fed as 960 in 64-byte pieces, far short of the 19016 sent.
  for (int i = 0; i < 1000; ++i) bytes += FastCgiRecord(kFastCgiParams, 1, Pair("V", "12345678"));
  FastCgiProtocol protocol(SmallLimits());
  std::size_t fed = 0;
  const StreamStep step = Feed(protocol, bytes, 64, &fed);
  EXPECT_EQ(step.kind, StreamStep::kAnswer);
  EXPECT_TRUE(step.close_after);
  EXPECT_LT(fed, 2000u);
}

TEST(FastCgiProtocolTest, OtherRecordsGetTheProtocolsAnswers) {
  const struct {
    const char* name;
    std::string bytes;
    int type;      // of the one record answered
    int id;
    char status;   // END_REQUEST's protocol status, or the unknown type
  } cases[] = {
      {"second request meanwhile", Begin(1, true) + Begin(2, true), kFastCgiEndRequest, 2, 1},
      {"other role", Begin(3, false, 2), kFastCgiEndRequest, 3, 3},
      {"unknown management record", FastCgiRecord(42, 0, ""), kFastCgiUnknownType, 0, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FastCgiProtocol protocol(SmallLimits());
    std::string input = c.bytes;
    const StreamStep step = protocol.Read(&input);
    EXPECT_EQ(step.kind, StreamStep::kNeedMore);
    const std::vector<Record> records = Records(step.output);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, c.type);
    EXPECT_EQ(records[0].id, c.id);
    // END_REQUEST's protocol status sits at byte 4, after the 4-byte application status;
    // UNKNOWN_TYPE's type is byte 0.
    EXPECT_EQ(records[0].content[c.type == kFastCgiEndRequest ? 4 : 0], c.status);
  }
  FastCgiProtocol protocol(SmallLimits());
  // The same empty params record with its version byte changed to 2.
  std::string other_version = "\x02" + FastCgiRecord(kFastCgiParams, 1, "").substr(1);
  EXPECT_EQ(protocol.Read(&other_version).kind, StreamStep::kClose);
}

TEST(FastCgiProtocolTest, PhasesFollowTheRequest) {
  FastCgiProtocol protocol(SmallLimits());
  EXPECT_EQ(protocol.phase(), StreamPhase::kIdle);
  EXPECT_EQ(protocol.TimedOut(), "");
  // A single byte is no header yet, but it already moves the phase off idle.
  std::string input = "\x01";
  protocol.Read(&input);
  EXPECT_EQ(protocol.phase(), StreamPhase::kRequestLine);
  input += Begin(1, false).substr(1) + FastCgiRecord(kFastCgiParams, 1, Params("POST", "2"));
  protocol.Read(&input);
  EXPECT_EQ(protocol.phase(), StreamPhase::kHeaders);
  input += FastCgiRecord(kFastCgiParams, 1, "");
  protocol.Read(&input);
  EXPECT_EQ(protocol.phase(), StreamPhase::kBody);
  // In the body phase TimedOut answers with a 408 on standard output.
  const std::vector<Record> timed_out = Records(protocol.TimedOut());
  ASSERT_FALSE(timed_out.empty());
  EXPECT_EQ(timed_out[0].content.rfind("Status: 408", 0), 0u);
}

}  // namespace
}  // namespace quarnix::platform
