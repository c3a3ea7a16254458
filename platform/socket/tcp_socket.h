// The Windows Sockets pieces the server probes need: one blocking TCP client connection, the
// host name lookup and the local computer's name. Connecting and each receive are bounded by
// the socket time-out setting, so a server that never answers ends in a failure, not a hang.
// Failures are Windows error codes (WSAE... for socket calls, WSAHOST_NOT_FOUND and its kin
// for name lookups).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system/unique_fd.h"

namespace quarnix::platform {

// Seconds (fractions allowed) that a connect or a receive may take; default 30.
inline constexpr const char* kSocketTimeoutVariable = "QUARNIX_SOCKET_TIMEOUT";
std::chrono::milliseconds SocketTimeout();

// One TCP connection; closed when the object goes, on every path.
class TcpSocket {
 public:
  // Looks `host` up (a dotted IPv4 address as it stands, a name by its first IPv4 address)
  // and connects to `port`. A port outside 0..65535 names no address. 0 or the error code.
  int Connect(std::string_view host, int port);
  // Sends all of `bytes`. 0 or the error code.
  int Send(std::string_view bytes);
  // One receive of at most `limit` bytes into `*bytes` (an orderly close gives none).
  // 0 or the error code; no data within the time-out is WSAETIMEDOUT.
  int Receive(std::size_t limit, std::string* bytes);
  void Close() { fd_.Reset(); }

 private:
  UniqueFd fd_;
};

// gethostname: the local computer's name, "" when it cannot be had.
std::string LocalHostName();

}  // namespace quarnix::platform
