// The embedded HTTP server: HTTP/1.1 (http_protocol.h) on the connection loop
// (stream_server.h), handing every complete request to the handler on a pool of workers.
// Slow clients hold connections, never workers; the limits are connection_limits.h's.
#pragma once

#include <functional>
#include <string>

#include "platform/http_server/http_exchange.h"
#include "platform/http_server/stream_server.h"

namespace quarnix::platform {

class HttpListener {
 public:
  using Handler = StreamServer::Handler;

  HttpListener(ListenerSettings settings, Handler handler);

  // Takes the address and port; "" on success, else why not.
  std::string Bind() { return server_.Bind(); }
  int port() const { return server_.port(); }
  // Serves until SIGINT or SIGTERM arrives (or Stop is called), then lets the pages being run
  // finish and returns. `on_signal` runs when the signal arrives (to end those pages).
  void RunUntilSignalled(const std::function<void()>& on_signal = {}) {
    server_.RunUntilSignalled(on_signal);
  }
  // Safe from any thread and from a signal handler.
  void Stop() { server_.Stop(); }

 private:
  StreamServer server_;
};

}  // namespace quarnix::platform
