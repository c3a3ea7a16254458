#include "platform/http_server/http_listener.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace quarnix::platform {
namespace {

// Every path, new lines included: the handler judges the target itself.
constexpr const char* kAnyPath = R"([\s\S]*)";

std::string JoinedHeader(const httplib::Request& request, const char* name, const char* separator) {
  std::string joined;
  const std::size_t count = request.get_header_value_count(name);
  for (std::size_t i = 0; i < count; ++i) {
    joined += (i == 0 ? "" : separator) + request.get_header_value(name, i);
  }
  return joined;
}

// Whether the body's end is known: every Content-Length a plain decimal number, all the same.
// Otherwise the bytes after the head cannot be told from a next request on the connection.
bool LengthIsClear(const httplib::Request& request) {
  const std::size_t count = request.get_header_value_count("Content-Length");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = request.get_header_value("Content-Length", i);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
        value != request.get_header_value("Content-Length", 0)) {
      return false;
    }
  }
  return true;
}

}  // namespace

class HttpListener::Impl {
 public:
  httplib::Server server;
};

HttpListener::HttpListener(ListenerSettings settings, Handler handler)
    : impl_(std::make_unique<Impl>()) {
  httplib::Server& server = impl_->server;
  const int workers = settings.workers > 0 ? settings.workers : 1;
  server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  server.set_payload_max_length(settings.max_body_bytes);
  server.set_read_timeout(settings.read_timeout_seconds, 0);
  // An open connection holds its worker while it waits for the next request: keep that short.
  server.set_keep_alive_timeout(1);
  // Answers go out at once, not after the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  const auto serve = [handler](const httplib::Request& request, httplib::Response& response) {
    if (!LengthIsClear(request)) {
      response.status = 400;
      response.set_header("Connection", "close");
      response.set_content("400 Bad Request: the request's Content-Length is not one number\n",
                           "text/plain; charset=utf-8");
      return;
    }
    HttpRequest exchange;
    exchange.method = request.method;
    exchange.target = request.target;
    exchange.host = request.get_header_value("Host");
    exchange.remote_addr = request.remote_addr;
    exchange.cookie_header = JoinedHeader(request, "Cookie", "; ");
    exchange.content_type = request.get_header_value("Content-Type");
    exchange.body = request.body;
    const HttpResponse answer = handler(exchange);
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_content(answer.body, answer.content_type);
  };
  server.Get(kAnyPath, serve);  // HEAD too: the body is left out
  server.Post(kAnyPath, serve);
  server.Put(kAnyPath, serve);
  server.Delete(kAnyPath, serve);
  server.Options(kAnyPath, serve);
  server.Patch(kAnyPath, serve);
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("500 Internal Server Error\n", "text/plain; charset=utf-8");
      });
  settings_ = std::move(settings);
}

HttpListener::~HttpListener() = default;

std::string HttpListener::Bind() {
  const bool bound = settings_.port == 0
                         ? (port_ = impl_->server.bind_to_any_port(settings_.address)) > 0
                         : impl_->server.bind_to_port(settings_.address, settings_.port);
  if (!bound) {
    return "cannot listen on " + settings_.address + ":" + std::to_string(settings_.port) +
           ": " + std::strerror(errno);
  }
  if (settings_.port != 0) port_ = settings_.port;
  return "";
}

void HttpListener::RunUntilSignalled(const std::function<void()>& on_signal) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The worker threads inherit the mask, so only the waiter below ever takes these signals.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::atomic<bool> done = false;
  std::thread waiter([this, signals, &done, &on_signal] {
    const timespec pause = {0, 200 * 1000 * 1000};
    while (!done) {
      if (sigtimedwait(&signals, nullptr, &pause) > 0) {
        if (on_signal) on_signal();
        Stop();
      }
    }
  });
  impl_->server.listen_after_bind();
  done = true;
  waiter.join();
}

void HttpListener::Stop() { impl_->server.stop(); }

}  // namespace quarnix::platform
