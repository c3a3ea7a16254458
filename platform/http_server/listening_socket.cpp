/*
 * Opens the listening socket a front end uses. An address starting with '/' becomes a Unix socket;
 * any other address is resolved as a TCP host with the given port. The TCP path tries each address
 * getaddrinfo returns until one binds and listens, then reads back the bound port so that port 0
 * reports the kernel's choice. The Unix path resolves the group first, replaces only an old socket
 * file, binds under a tight umask, then sets the group and mode 0660. Each helper returns "" on
 * success or a message saying where and why it failed.
 */
#include "platform/http_server/listening_socket.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarnix::platform {
namespace {

std::string SystemError(const std::string& what) {
  // errno is read once, before the string is built, because later library calls may overwrite it.
  const int error = errno;
  std::string text = what + ": " + std::strerror(error);
  if (error == EADDRINUSE) text += " (another program listens there; stop it or listen elsewhere)";
  return text;
}

std::string TcpListen(const ListenerSettings& settings, int* fd, int* port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(settings.port);
  const std::string where = "cannot listen on " + settings.address + ":" + service;
  if (const int error = getaddrinfo(settings.address.c_str(), service.c_str(), &hints, &found);
      error != 0) {
    // With EAI_SYSTEM the reason is in errno rather than in the getaddrinfo code.
    return error == EAI_SYSTEM ? SystemError(where) : where + ": " + gai_strerror(error);
  }
  // This holds the last bind or listen error. If every socket() call fails, it stays the bare
  // "cannot listen on" text.
  std::string failure = where;
  // The loop stops at the first address that listens, because *fd turns non-negative. The caller
  // must therefore pass a negative *fd.
  for (addrinfo* at = found; at != nullptr && *fd < 0; at = at->ai_next) {
    const int candidate = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                 at->ai_protocol);
    if (candidate < 0) continue;
    const int on = 1;
    // Lets a restart bind a port whose earlier connections are still in TIME_WAIT. Its result is
    // not checked.
    setsockopt(candidate, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(candidate, at->ai_addr, at->ai_addrlen) == 0 &&
        listen(candidate, kListenBacklog) == 0) {
      *fd = candidate;
    } else {
      failure = SystemError(where);
      close(candidate);
    }
  }
  freeaddrinfo(found);
  if (*fd < 0) return failure;
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  getsockname(*fd, reinterpret_cast<sockaddr*>(&bound), &size);
  *port = ntohs(bound.ss_family == AF_INET6
                    ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return "";
}

// The group a new Unix socket is given; -1 to leave the process's own.
std::string SocketGroup(const std::string& name, gid_t* group) {
  *group = static_cast<gid_t>(-1);
  // The group stays -1 unless www-data exists and the process runs as root.
  if (name.empty()) {
    // The web server's group, as Debian's PHP-FPM gives its socket; only root can give it.
    const struct group* web = getgrnam("www-data");
    if (web != nullptr && geteuid() == 0) *group = web->gr_gid;
    return "";
  }
  const struct group* given = getgrnam(name.c_str());
  if (given == nullptr) return "there is no group " + name;
  *group = given->gr_gid;
  return "";
}

std::string UnixListen(const ListenerSettings& settings, int* fd) {
  const std::string& path = settings.address;
  const std::string where = "cannot listen on " + path;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, so a path must be at least one byte shorter than
  // the array.
  if (path.size() >= sizeof address.sun_path) return where + ": the path is too long";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  gid_t group;
  // The group is resolved before any file is touched, so an unknown group leaves an existing
  // socket file in place.
  if (const std::string error = SocketGroup(settings.socket_group, &group); !error.empty()) {
    return where + ": " + error;
  }
  // A socket left by an earlier run is replaced; anything else under the name is kept.
  struct stat existing {};
  // lstat does not follow a symlink, so a symlink under the path counts as no socket and is
  // refused.
  if (lstat(path.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) return where + ": it exists and is no socket";
    unlink(path.c_str());
  }
  const int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (candidate < 0) return SystemError(where);
  // Created with no more than mode 0660, so it is never open to others, not even briefly.
  const mode_t mask = umask(0117);
  const bool bound = bind(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // The umask applies to the whole process, so it is restored straight after bind.
  umask(mask);
  // The group is changed only when one was chosen. Any failure closes the descriptor and reports
  // errno from the step that failed.
  if (!bound || (group != static_cast<gid_t>(-1) && chown(path.c_str(), -1, group) != 0) ||
      chmod(path.c_str(), 0660) != 0 || listen(candidate, kListenBacklog) != 0) {
    const std::string failure = SystemError(where);
    close(candidate);
    return failure;
  }
  *fd = candidate;
  return "";
}

}  // namespace

std::string OpenListeningSocket(const ListenerSettings& settings, int* fd, int* port) {
  // An empty address also goes to TCP. For a Unix socket the port is never written.
  if (!settings.address.empty() && settings.address[0] == '/') return UnixListen(settings, fd);
  return TcpListen(settings, fd, port);
}

}  // namespace quarnix::platform
