// A client connection that sends and reads raw bytes, for tests of a server's framing, limits
// and deadlines: to 127.0.0.1:port or to a Unix socket. Every wait is bounded.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::testing {

class RawConnection {
 public:
  explicit RawConnection(int port);
  explicit RawConnection(const std::string& unix_socket);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the server has closed or reset the connection.
  bool Send(std::string_view bytes);
  // What arrives within `milliseconds`, up to `at_most` bytes (less if the server closes
  // first); *closed (if given) tells whether it closed.
  std::string Read(int milliseconds, bool* closed = nullptr,
                   std::size_t at_most = std::string::npos);
  // Whether the server has closed the connection (what it sent before is dropped), waiting up
  // to `milliseconds`.
  bool ClosedWithin(int milliseconds);

 private:
  int fd_ = -1;
};

}  // namespace quarnix::testing
