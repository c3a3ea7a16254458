// The FastCGI responder (Debian's libfcgi) for a production web server in front: it takes
// requests on a TCP address or a Unix socket and hands each to the handler on one of a pool of
// worker threads, so one slow request never holds up the others. The request target is the
// front end's REQUEST_URI (as the client sent it, still encoded); a body longer than the limit
// is answered 413 without being read.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/http_server/http_exchange.h"

namespace quarnix::platform {

struct ResponderSettings {
  std::string address;  // "127.0.0.1:9000", or the path of a Unix socket
  int workers = 8;
  std::size_t max_body_bytes = 1024 * 1024;
};

class FastCgiResponder {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  FastCgiResponder(ResponderSettings settings, Handler handler);
  ~FastCgiResponder();
  FastCgiResponder(const FastCgiResponder&) = delete;
  FastCgiResponder& operator=(const FastCgiResponder&) = delete;

  // Opens the socket; "" on success, else why not.
  std::string Bind();
  // Serves until SIGINT or SIGTERM, then lets the requests being served finish and returns.
  // `on_signal` runs when the signal arrives (to end those requests).
  void RunUntilSignalled(const std::function<void()>& on_signal = {});

 private:
  void Work();

  ResponderSettings settings_;
  Handler handler_;
  int socket_ = -1;
  std::atomic<bool> stopping_ = false;
};

}  // namespace quarnix::platform
