#include "platform/fastcgi/fastcgi_responder.h"

#include <fcgiapp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace quarnix::platform {
namespace {

std::string Param(FCGX_Request& request, const char* name) {
  const char* value = FCGX_GetParam(name, request.envp);
  return value == nullptr ? "" : value;
}

void Put(FCGX_Request& request, std::string_view text) {
  FCGX_PutStr(text.data(), static_cast<int>(text.size()), request.out);
}

void Answer(FCGX_Request& request, const HttpResponse& response, bool with_body) {
  std::string head = "Status: " + std::to_string(response.status) + " " + response.reason +
                     "\r\nContent-Type: " + response.content_type + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n\r\n";
  Put(request, head);
  if (with_body) Put(request, response.body);
}

}  // namespace

FastCgiResponder::FastCgiResponder(ResponderSettings settings, Handler handler)
    : settings_(std::move(settings)), handler_(std::move(handler)) {}

FastCgiResponder::~FastCgiResponder() {
  if (socket_ >= 0) close(socket_);
}

std::string FastCgiResponder::Bind() {
  if (FCGX_Init() != 0) return "the FastCGI library cannot start";
  // libfcgi takes ":PORT" for every address and "HOST:PORT" for one; a path is a Unix socket.
  socket_ = FCGX_OpenSocket(settings_.address.c_str(), 128);
  if (socket_ < 0) return "cannot listen on " + settings_.address + ": " + std::strerror(errno);
  // A worker is woken for a TCP connection only once its request has arrived, rather than to
  // wait for it (a Unix socket refuses the option, which changes nothing).
  const int wait_seconds = 5;
  setsockopt(socket_, IPPROTO_TCP, TCP_DEFER_ACCEPT, &wait_seconds, sizeof wait_seconds);
  return "";
}

void FastCgiResponder::Work() {
  FCGX_Request request;
  FCGX_InitRequest(&request, socket_, 0);
  while (!stopping_ && FCGX_Accept_r(&request) == 0) {
    HttpRequest exchange;
    exchange.method = Param(request, "REQUEST_METHOD");
    exchange.target = Param(request, "REQUEST_URI");
    exchange.host = Param(request, "HTTP_HOST");
    exchange.remote_addr = Param(request, "REMOTE_ADDR");
    exchange.https = Param(request, "HTTPS") == "on";
    exchange.cookie_header = Param(request, "HTTP_COOKIE");
    exchange.content_type = Param(request, "CONTENT_TYPE");
    const std::string length_text = Param(request, "CONTENT_LENGTH");
    char* end = nullptr;
    const unsigned long long length = std::strtoull(length_text.c_str(), &end, 10);
    HttpResponse response;
    bool read_whole = false;
    if (!length_text.empty() && (*end != '\0' || length > settings_.max_body_bytes)) {
      response.status = 413;
      response.reason = "Payload Too Large";
      response.content_type = "text/plain; charset=utf-8";
      response.body = "413 Payload Too Large: the request body is larger than this server accepts\n";
    } else {
      exchange.body.resize(static_cast<std::size_t>(length));
      const int got = length == 0 ? 0
                                  : FCGX_GetStr(exchange.body.data(), static_cast<int>(length),
                                                request.in);
      exchange.body.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      read_whole = FCGX_GetChar(request.in) == EOF;
      response = handler_(exchange);
    }
    Answer(request, response, exchange.method != "HEAD");
    // With the whole request read, closing leaves the front end nothing unread to be reset
    // over, so the connection is closed at once; otherwise the library first waits for the
    // front end to close its side.
    if (read_whole) FCGX_Detach(&request);
    FCGX_Finish_r(&request);
  }
  FCGX_Free(&request, 1);
}

void FastCgiResponder::RunUntilSignalled(const std::function<void()>& on_signal) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::vector<std::thread> workers;
  for (int i = 0; i < (settings_.workers > 0 ? settings_.workers : 1); ++i) {
    workers.emplace_back([this] { Work(); });
  }
  int signal = 0;
  sigwait(&signals, &signal);
  if (on_signal) on_signal();
  stopping_ = true;
  // Wakes every worker blocked in accept; those serving a request finish it first.
  shutdown(socket_, SHUT_RDWR);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace quarnix::platform
