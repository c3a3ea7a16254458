/*
 * Runs the recording server. The constructor binds a loopback port and a stop pipe, then starts
 * Serve, which handles one connection at a time. Each blocking wait also polls the stop pipe, so
 * closing its write end ends the thread wherever it waits. The mutex guards the answer, the silent
 * flag and the requests shared with the test thread.
 */
#include "platform/testing/http_recorder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace quarnix::testing {
namespace {

// Waits until `fd` is readable or the stop pipe is; false when stopping.
bool Readable(int fd, int stop) {
  pollfd entries[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  for (;;) {
    // A failed poll, such as one cut short by a signal, retries; the stop pipe is checked first,
    // so stopping wins over pending data.
    if (poll(entries, 2, -1) < 0) continue;
    if (entries[1].revents != 0) return false;
    if (entries[0].revents != 0) return true;
  }
}

std::size_t ContentLength(const std::string& head) {
  // Walks the header lines after the request line, lower-cased, and parses the first
  // content-length value; none gives 0. The head lacks its final CRLF, so npos takes the last line
  // to the end.
  for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    constexpr std::string_view kName = "content-length:";
    std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.rfind(kName, 0) == 0) return std::strtoul(line.c_str() + kName.size(), nullptr, 10);
  }
  return 0;
}

}  // namespace

HttpRecorder::HttpRecorder() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int pipe_ends[2];
  // Port 0 lets the kernel choose, and getsockname reads that port back into address.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(pipe_ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("the test HTTP server cannot listen");
  }
  port_ = ntohs(address.sin_port);
  stop_read_ = pipe_ends[0];
  stop_write_ = pipe_ends[1];
  // An empty 200 answer is in place until a test sets another.
  AnswerBody("");
  thread_ = std::thread(&HttpRecorder::Serve, this);
}

HttpRecorder::~HttpRecorder() {
  close(stop_write_);  // wakes every wait
  thread_.join();
  close(stop_read_);
  close(listener_);
}

void HttpRecorder::Answer(std::string raw) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(raw);
  silent_ = false;
}

void HttpRecorder::AnswerBody(std::string_view body) {
  Answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body));
}

void HttpRecorder::StaySilent() {
  std::lock_guard lock(mutex_);
  silent_ = true;
}

std::vector<std::string> HttpRecorder::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpRecorder::Serve() {
  while (Readable(listener_, stop_read_)) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Handle(connection);
    close(connection);
  }
}

void HttpRecorder::Handle(int connection) {
  std::string request;
  char buffer[4096];
  std::size_t head_end = std::string::npos;
  // Reads until the blank line ends the head, then until Content-Length body bytes follow; a head
  // ending at offset 100 with Content-Length 5 needs 109 bytes. An early close keeps what arrived.
  while (head_end == std::string::npos || request.size() < head_end + 4 + ContentLength(request.substr(0, head_end))) {
    // Stopping drops the request unrecorded.
    if (!Readable(connection, stop_read_)) return;
    const ssize_t count = read(connection, buffer, sizeof buffer);
    if (count <= 0) break;
    request.append(buffer, static_cast<std::size_t>(count));
    head_end = request.find("\r\n\r\n");
  }
  std::string answer;
  bool silent = false;
  {
    std::lock_guard lock(mutex_);
    // The request is recorded and the answer copied under the lock, so a change by the test
    // applies from the next connection.
    requests_.push_back(request);
    answer = answer_;
    silent = silent_;
  }
  if (silent) {
    // Until the client closes (a read of nothing) or the server stops.
    while (Readable(connection, stop_read_) && read(connection, buffer, sizeof buffer) > 0) {
    }
    return;
  }
  for (std::size_t sent = 0; sent < answer.size();) {
    const ssize_t count = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return;
    sent += static_cast<std::size_t>(count);
  }
  // The half-close marks the end of the answer while the client may still send.
  shutdown(connection, SHUT_WR);
  // Let the client read everything before the close.
  while (Readable(connection, stop_read_) && read(connection, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace quarnix::testing
