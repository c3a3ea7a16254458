// The Response object: what the page writes, streamed to a sink through a small buffer (a
// page's output is never held whole), plus the status line and headers a server sends before
// the body. Response.End stops the page; Response.Redirect answers "302 Object moved" with the
// location, replacing whatever was still buffered, and stops the page. Once the body has
// begun, headers can no longer change (the "HTTP headers are already written" error). Header
// names and values, the status and the content type may not hold line breaks or other control
// characters (a page echoing visitors' input must not be able to add headers).
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/script_engine/script_engine.h"
#include "script_host/page_object.h"
#include "script_host/response_cookies.h"

namespace quarnix::script_host {

struct ResponseHead {
  std::string status = "200 OK";
  std::string content_type = "text/html";
  std::vector<std::pair<std::string, std::string>> headers;
};

// Where a page's response goes: the command line's standard output, or a server's socket.
class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  // Once, before the first body bytes (or at the end of a page without a body).
  virtual void BeginBody(const ResponseHead& head) = 0;
  virtual void WriteBody(std::string_view bytes) = 0;
};

class ResponseObject : public PageObject {
 public:
  // `blocks` are the page's literal text blocks; the engine is stopped by End and Redirect.
  // The answer holds at most `max_output_bytes` of body and added headers: a page that writes
  // more ends as failed.
  ResponseObject(ResponseSink& sink, platform::ScriptEngine& engine,
                 const std::vector<std::string>& blocks, std::size_t max_output_bytes = SIZE_MAX);

  ScriptValue Get(std::string_view name) override;
  const void* MethodSet() const override { return &typeid(ResponseObject); }
  void Put(std::string_view name, const ScriptValue& value) override;
  ScriptValue CallMethod(int id, std::span<const ScriptValue> args) override;

  // Sends what is still buffered (the head first, if not yet sent).
  void Finish();

 private:
  void Append(std::string_view bytes);
  void Flush();
  // Hands body bytes to the sink, within max_output_bytes_.
  void Send(std::string_view bytes);
  // Counts `bytes` more of the answer held for the page (body sent, headers added) against
  // max_output_bytes_; past it, fails the page and says false.
  bool Hold(std::size_t bytes);
  void RequireHeadNotSent(std::string_view member) const;
  static std::string HeaderText(std::string_view member, const ScriptValue& value);

  ResponseSink& sink_;
  platform::ScriptEngine& engine_;
  const std::vector<std::string>& blocks_;
  ResponseHead head_;
  bool head_sent_ = false;
  bool ended_ = false;
  const std::size_t max_output_bytes_;
  std::size_t held_bytes_ = 0;
  std::string buffer_;
  std::shared_ptr<ResponseCookies> cookies_ = std::make_shared<ResponseCookies>();
};

}  // namespace quarnix::script_host
