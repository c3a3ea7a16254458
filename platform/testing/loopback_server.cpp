#include "platform/testing/loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace quarnix::testing {

namespace {

// Bound to *port on 127.0.0.1 (0: any free port), which receives the port taken.
platform::UniqueFd BoundLoopbackSocket(int* port) {
  platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel pick any free port, and getsockname below reads back the one actually
  // bound.
  address.sin_port = htons(static_cast<uint16_t>(*port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (!fd.valid() || bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a socket on 127.0.0.1");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(std::vector<ServerStep> script, int port)
    : script_(std::move(script)), port_(port) {
  // port_ is passed by address so that a requested 0 is replaced by the real port before port()
  // can be read.
  listener_ = BoundLoopbackSocket(&port_);
  int pipe_ends[2];
  if (listen(listener_.get(), 8) != 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  stop_read_ = platform::UniqueFd(pipe_ends[0]);
  stop_write_ = platform::UniqueFd(pipe_ends[1]);
  // The thread starts last, once the listener and both pipe ends are set, since Serve reads them
  // at once.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  stop_write_.Reset();  // the read end now polls readable: every wait ends
  thread_.join();
}

std::vector<std::string> LoopbackServer::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool LoopbackServer::WaitReadable(int fd, int milliseconds) {
  pollfd entries[2] = {{fd, POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
  for (;;) {
    const int ready = poll(entries, 2, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    // True only when the wanted descriptor is ready and the stop pipe is not. A time-out (ready
    // 0), a poll error or the stop pipe closing all give false.
    return ready > 0 && entries[1].revents == 0;
  }
}

void LoopbackServer::Serve() {
  while (WaitReadable(listener_.get(), -1)) {
    platform::UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.valid()) Play(connection.get());
  }
}

void LoopbackServer::Play(int connection) {
  for (const ServerStep& step : script_) {
    switch (step.kind) {
      case ServerStep::Kind::kSend:
        if (send(connection, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) return;
        break;
      case ServerStep::Kind::kPause: {
        // Sleep, but wake for the stop signal.
        pollfd entry{stop_read_.get(), POLLIN, 0};
        // A return of 0 means the whole pause elapsed. Anything else (the stop pipe became
        // readable, or poll failed) abandons the connection.
        if (poll(&entry, 1, step.milliseconds) != 0) return;
        break;
      }
      case ServerStep::Kind::kReadLine: {
        std::string line;
        char c = 0;
        // Reads one byte at a time so that nothing past the newline is consumed; later bytes stay
        // in the socket for the next step.
        while (line.empty() || line.back() != '\n') {
          if (!WaitReadable(connection, -1) || recv(connection, &c, 1, 0) != 1) return;
          line += c;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        break;
      }
      case ServerStep::Kind::kHold: {
        char c = 0;
        // Drains and discards what the client sends until it closes (recv returns 0), recv fails,
        // or the server stops.
        while (WaitReadable(connection, -1) && recv(connection, &c, 1, 0) > 0) {
        }
        return;
      }
    }
  }
}

int UnusedLoopbackPort() {
  int port = 0;
  // The returned descriptor is discarded at once, which releases the port it had bound.
  BoundLoopbackSocket(&port);
  return port;
}

}  // namespace quarnix::testing
