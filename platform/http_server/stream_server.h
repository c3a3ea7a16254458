// The connection side of a front end: one event thread accepts connections (TCP or a Unix
// socket), reads them and writes the answers, all without blocking, and a pool of workers runs
// the handler for complete requests only. A client that trickles its request or reads its
// answer slowly holds a connection, never a worker; every part of a request has a total
// deadline (connection_limits.h), and at most `max_connections` are open at once.
// Pipelined requests on one connection are answered one after the other, in order.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/http_server/connection_limits.h"
#include "platform/http_server/http_exchange.h"
#include "platform/http_server/listening_socket.h"
#include "platform/http_server/stream_protocol.h"

namespace quarnix::platform {

class StreamServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  using ProtocolFactory = std::function<std::unique_ptr<StreamProtocol>()>;

  StreamServer(ListenerSettings settings, ProtocolFactory protocol, Handler handler);
  ~StreamServer();
  StreamServer(const StreamServer&) = delete;
  StreamServer& operator=(const StreamServer&) = delete;

  // Takes the address; "" on success, else why not.
  std::string Bind();
  int port() const { return port_; }
  // Serves until Stop(); then accepts nothing more, lets the pages being run finish and their
  // answers go out (for up to kStopDrainSeconds) and returns once the workers have ended.
  void Run();
  // The same, stopping also at SIGINT or SIGTERM (blocked in the calling thread, and so in
  // the workers it starts); `on_signal`, when given, runs on the loop's thread when one arrives.
  void RunUntilSignalled(const std::function<void()>& on_signal = {});
  // Safe from any thread and from a signal handler.
  void Stop();

  static constexpr int kStopDrainSeconds = 5;

 private:
  class Loop;
  void Serve(int signal_fd);

  ListenerSettings settings_;
  ProtocolFactory protocol_;
  Handler handler_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  int port_ = 0;
  std::function<void()> on_signal_;
  std::atomic<bool> stopping_ = false;
};

}  // namespace quarnix::platform
