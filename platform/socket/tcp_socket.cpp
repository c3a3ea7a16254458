/*
 * Implements a blocking IPv4 TCP client. Connect resolves the host, connects non-blocking under a
 * poll bounded by SocketTimeout, then makes the descriptor blocking before storing it. Send and
 * Receive use that descriptor and give kWsaENotSocket when none is held; Receive polls under the
 * same time-out before each read.
 */
#include "platform/socket/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"

namespace quarnix::platform {

namespace {

// Maps getaddrinfo failures to gethostbyname-style codes: an unknown name is host-not-found, a
// temporary failure is try-again, a system failure takes errno's code, and anything else is
// no-recovery.
int LookupErrorCode(int gai_error) {
  switch (gai_error) {
    case EAI_NONAME:
    case EAI_NODATA:
      return kWsaHostNotFound;
    case EAI_AGAIN:
      return kWsaTryAgain;
    case EAI_SYSTEM:
      return LastErrorCode();
    default:
      return kWsaNoRecovery;
  }
}

// The first IPv4 address of `host`, as gethostbyname gives it.
int ResolveIpv4(std::string_view host, in_addr* address) {
  const std::string name(host);
  if (name.empty()) return kWsaHostNotFound;
  if (inet_pton(AF_INET, name.c_str(), address) == 1) return kErrorSuccess;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (result != 0) return LookupErrorCode(result);
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return kErrorSuccess;
}

// The environment is read again on every wait, so a changed setting applies to the next connect or
// receive.
int TimeoutMilliseconds() { return static_cast<int>(SocketTimeout().count()); }

// Waits until the socket is ready for `events`; 0, WSAETIMEDOUT or the error code.
int Await(int fd, short events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = poll(&entry, 1, TimeoutMilliseconds());
    if (ready > 0) return kErrorSuccess;
    if (ready == 0) return kWsaETimedOut;
    if (errno != EINTR) return LastErrorCode();
  }
}

}  // namespace

std::chrono::milliseconds SocketTimeout() {
  constexpr std::chrono::milliseconds kDefault{30000};
  const char* setting = std::getenv(kSocketTimeoutVariable);
  if (setting == nullptr || *setting == '\0') return kDefault;
  char* end = nullptr;
  const double seconds = std::strtod(setting, &end);
  // Rejects trailing text, infinities, NaN, zero, negatives and anything over a day; "5s" and "0"
  // both give 30000 ms.
  if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) return kDefault;
  // Rounds up, so "0.0001" gives 1 ms, not a zero poll time-out.
  return std::chrono::milliseconds(static_cast<long>(std::ceil(seconds * 1000)));
}

int TcpSocket::Connect(std::string_view host, int port) {
  // Any earlier connection is dropped first, so after a failed Connect, Send and Receive give
  // kWsaENotSocket.
  Close();
  in_addr address{};
  if (const int code = ResolveIpv4(host, &address); code != kErrorSuccess) return code;
  // Checked after the lookup, so an unresolvable host reports its lookup code even with a bad
  // port.
  if (port < 0 || port > 65535) return kWsaEAddressNotAvailable;

  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return LastErrorCode();
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  peer.sin_addr = address;
  // Non-blocking only while connecting, so that the attempt is bounded by the time-out.
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINPROGRESS) return LastErrorCode();
    // EINPROGRESS means the attempt continues; writability marks its end, and SO_ERROR then tells
    // success from failure, such as a refusal.
    if (const int code = Await(fd.get(), POLLOUT); code != kErrorSuccess) return code;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return LastErrorCode();
    if (error != 0) return ErrorCodeFromErrno(error);
  }
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return LastErrorCode();
  // Stored only on full success, so every failure above leaves fd_ empty.
  fd_ = std::move(fd);
  return kErrorSuccess;
}

int TcpSocket::Send(std::string_view bytes) {
  if (!fd_.valid()) return kWsaENotSocket;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer an error code instead of SIGPIPE; partial sends
    // loop on the remainder.
    const ssize_t sent = send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return LastErrorCode();
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return kErrorSuccess;
}

int TcpSocket::Receive(std::size_t limit, std::string* bytes) {
  bytes->clear();
  if (!fd_.valid()) return kWsaENotSocket;
  // Waiting first bounds the receive; recv then returns at once with data or 0 for an orderly
  // close.
  if (const int code = Await(fd_.get(), POLLIN); code != kErrorSuccess) return code;
  bytes->resize(limit);
  for (;;) {
    const ssize_t received = recv(fd_.get(), bytes->data(), limit, 0);
    if (received >= 0) {
      bytes->resize(static_cast<std::size_t>(received));
      return kErrorSuccess;
    }
    if (errno != EINTR) {
      bytes->clear();
      return LastErrorCode();
    }
  }
}

std::string LocalHostName() {
  char name[256] = {};
  // One byte is held back, so the zero-filled buffer stays terminated even if the name is cut off.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace quarnix::platform
