#include "platform/testing/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace quarnix::testing {

RawConnection::RawConnection(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::RawConnection(const std::string& unix_socket) {
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most sun_path's size minus one, so the zeroed last byte stays the terminator and a
  // longer path is cut short.
  std::strncpy(address.sun_path, unix_socket.c_str(), sizeof address.sun_path - 1);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    pollfd ready = {fd_, POLLOUT, 0};
    // Each chunk waits up to 10 s for room. A time-out or a poll error reports failure even when
    // part of the bytes was already sent.
    if (poll(&ready, 1, 10000) <= 0) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and MSG_DONTWAIT
    // keeps a partial send from blocking.
    const ssize_t put = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    // After a partial send, the rest goes in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return fd_ >= 0;
}

std::string RawConnection::Read(int milliseconds, bool* closed, std::size_t at_most) {
  std::string got;
  if (closed != nullptr) *closed = false;
  // One deadline covers the whole call, so successive chunks share the budget instead of each
  // getting `milliseconds`.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (fd_ >= 0 && got.size() < at_most) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now()).count();
    pollfd ready = {fd_, POLLIN, 0};
    // At least one look, so that 0 milliseconds takes what is there already.
    if (poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0) <= 0) break;
    char buffer[65536];
    const ssize_t count = recv(fd_, buffer, std::min(sizeof buffer, at_most - got.size()), 0);
    // 0 is the peer's orderly close. A negative result, such as a reset, is also reported as
    // closed.
    if (count <= 0) {
      if (closed != nullptr) *closed = true;
      break;
    }
    got.append(buffer, static_cast<std::size_t>(count));
  }
  return got;
}

bool RawConnection::ClosedWithin(int milliseconds) {
  bool closed = false;
  // Whatever arrives is discarded; only the closed flag is returned.
  Read(milliseconds, &closed);
  return closed;
}

}  // namespace quarnix::testing
