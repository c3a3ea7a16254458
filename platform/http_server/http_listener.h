// The embedded HTTP server (cpp-httplib): listens on one address and port and hands every
// request to the handler on a pool of worker threads, so one slow request never holds up the
// others. A worker serves one connection at a time, keeping it for up to 1 s between requests;
// connections beyond the pool wait for a free worker. Limits are enforced before the handler sees a request: the request line and each
// header line (8 KiB), the body (a setting; larger ones are answered 413), and a connection
// that sends nothing for the read time-out is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/http_server/http_exchange.h"

namespace quarnix::platform {

struct ListenerSettings {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: a free port, see HttpListener::port()
  int workers = 8;
  std::size_t max_body_bytes = 1024 * 1024;
  int read_timeout_seconds = 10;
};

class HttpListener {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpListener(ListenerSettings settings, Handler handler);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Takes the address and port; "" on success, else why not.
  std::string Bind();
  int port() const { return port_; }
  // Serves until SIGINT or SIGTERM arrives (or Stop is called), then waits for the requests
  // being served and returns. `on_signal` runs when the signal arrives (to end those requests).
  void RunUntilSignalled(const std::function<void()>& on_signal = {});
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  ListenerSettings settings_;
  int port_ = 0;
};

}  // namespace quarnix::platform
