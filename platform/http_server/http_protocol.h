// HTTP/1.1 on one connection, for the connection loop (stream_server.h): a request line,
// headers and a Content-Length body, each held to its limit while it arrives, so that nothing
// beyond a limit is ever kept: 414 for a request line over the line limit, 431 for a header
// line over it, for headers over their total size or count, 413 for a body over the limit, 408
// when a started request misses its deadline, 400 for what is not HTTP/1.x, 501 for a body
// in a transfer coding, 505 for another HTTP version. A refusal ends the connection. The
// connection stays open after an answer as HTTP/1.1 (or a 1.0 "keep-alive") asks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/http_server/connection_limits.h"
#include "platform/http_server/stream_protocol.h"

namespace quarnix::platform {

class HttpProtocol : public StreamProtocol {
 public:
  explicit HttpProtocol(const ConnectionLimits& limits) : limits_(limits) {}

  StreamStep Read(std::string* input) override;
  StreamPhase phase() const override;
  std::string Answer(const HttpResponse& response, bool* close_after) override;
  std::string TimedOut() override;

 private:
  enum class Stage { kRequestLine, kHeaders, kBody };

  // Each returns a refusal's status with *why, or 0 to go on.
  int TakeRequestLine(std::string_view line, const char** why);
  int TakeHeader(std::string_view line, const char** why);
  int EndHead(const char** why);
  StreamStep Refuse(int status, std::string_view why);
  void Reset();

  ConnectionLimits limits_;
  Stage stage_ = Stage::kRequestLine;
  bool begun_ = false;          // bytes of the request have arrived
  std::size_t line_start_ = 0;  // where the line being read starts in the input
  std::size_t scan_from_ = 0;   // how far the input has been searched for its end
  std::size_t head_end_ = 0;
  HttpRequest request_;
  int minor_version_ = 1;
  std::size_t header_count_ = 0;
  bool has_host_ = false;
  bool has_length_ = false;
  std::string length_text_;
  std::size_t content_length_ = 0;
  bool length_too_large_ = false;
  bool transfer_coded_ = false;
  bool asks_close_ = false;
  bool asks_keep_alive_ = false;
  bool expects_continue_ = false;
  bool unknown_expectation_ = false;
  bool continue_sent_ = false;
  // Of the request handed out last, for its answer.
  bool keep_alive_ = false;
  bool answer_keep_alive_header_ = false;
  bool head_only_ = false;
};

// `response` as sent: status line, Date, Content-Type, the handler's headers (a field with a
// line break or other control byte in it is left out: it would end the head early),
// Content-Length, Connection when `connection` is not empty, and the body if `with_body`.
std::string RenderHttpResponse(const HttpResponse& response, bool with_body,
                               std::string_view connection);

// Whether a header field can go on the wire as it is: a token for a name, no control bytes
// but tab in the value.
bool IsCleanHeaderField(std::string_view name, std::string_view value);

}  // namespace quarnix::platform
