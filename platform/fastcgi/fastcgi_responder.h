// The FastCGI responder for a production web server in front: FastCGI records
// (fastcgi_protocol.h) on the connection loop (platform/http_server/stream_server.h), on a
// Unix socket (mode 0660, the web server's group) or a TCP address, handing each complete
// request to the handler on a pool of workers. A front end that trickles a request or never
// finishes it holds a connection until its deadline, never a worker. The request target is the
// front end's REQUEST_URI (as the client sent it, still encoded).
#pragma once

#include <string>

#include "platform/http_server/http_exchange.h"
#include "platform/http_server/stream_server.h"

namespace quarnix::platform {

class FastCgiResponder {
 public:
  using Handler = StreamServer::Handler;

  FastCgiResponder(ListenerSettings settings, Handler handler);

  // Opens the socket; "" on success, else why not.
  std::string Bind() { return server_.Bind(); }
  // The TCP port taken once bound (the one the system chose for port 0).
  int port() const { return server_.port(); }
  // Serves until SIGINT or SIGTERM (or Stop), then lets the pages being run finish and returns.
  // `on_signal` runs when the signal arrives (to end those pages).
  void RunUntilSignalled(const std::function<void()>& on_signal = {}) {
    server_.RunUntilSignalled(on_signal);
  }
  // Safe from any thread and from a signal handler.
  void Stop() { server_.Stop(); }

 private:
  StreamServer server_;
};

}  // namespace quarnix::platform
