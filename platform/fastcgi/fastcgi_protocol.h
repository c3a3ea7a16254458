// The FastCGI responder's side of one connection from a web server in front (nginx, Apache's
// mod_proxy_fcgi), for the connection loop (platform/http_server/stream_server.h): records read
// as they arrive, one request at a time (a second one meanwhile is told the connection cannot
// multiplex), the parameters held to the head limits (bytes: twice the header total, room for
// the front end's own variables beside the headers it passes on; count: the header count plus
// kFrontEndVariables) and the body to the body limit (413 once it has arrived, the rest of it
// dropped unread), the answer sent as standard output and the end of the request. The phases
// map onto the connection's deadlines: waiting for the request's beginning, the parameters,
// the body. The connection ends after the answer unless the front end asked to keep it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http_server/connection_limits.h"
#include "platform/http_server/stream_protocol.h"

namespace quarnix::platform {

enum FastCgiType : std::uint8_t {
  kFastCgiBeginRequest = 1,
  kFastCgiAbortRequest = 2,
  kFastCgiEndRequest = 3,
  kFastCgiParams = 4,
  kFastCgiStdin = 5,
  kFastCgiStdout = 6,
  kFastCgiGetValues = 9,
  kFastCgiGetValuesResult = 10,
  kFastCgiUnknownType = 11,
};

inline constexpr std::size_t kFrontEndVariables = 64;

// One record of `type` for request `id` with `content` (at most 65535 bytes).
std::string FastCgiRecord(std::uint8_t type, std::uint16_t id, std::string_view content);

class FastCgiProtocol : public StreamProtocol {
 public:
  explicit FastCgiProtocol(const ConnectionLimits& limits) : limits_(limits) {}

  StreamStep Read(std::string* input) override;
  StreamPhase phase() const override;
  std::string Answer(const HttpResponse& response, bool* close_after) override;
  std::string TimedOut() override;
  // A front end that asked for no kept connection sends nothing after a request's input.
  bool PeerIsDone() const override { return stage_ == Stage::kAnswering && !keep_connection_; }

 private:
  enum class Stage { kBegin, kParams, kStdin, kAnswering };

  // Acts on one record; true when `step` is decided (a request, an answer, the end).
  bool Take(std::uint8_t type, std::uint16_t id, std::string_view content, StreamStep* step);
  bool EndParams(StreamStep* step);
  bool Refuse(int status, std::string_view why, bool close_after, StreamStep* step);
  std::string Render(const HttpResponse& response, bool with_body);

  ConnectionLimits limits_;
  Stage stage_ = Stage::kBegin;
  bool begun_ = false;
  std::uint16_t request_id_ = 0;
  bool keep_connection_ = false;
  std::string params_;
  HttpRequest request_;
  bool body_too_large_ = false;
  bool head_only_ = false;
};

}  // namespace quarnix::platform
