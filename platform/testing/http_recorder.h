// A tiny HTTP server on 127.0.0.1 for tests of HTTP clients: it accepts connections one at a
// time on its own thread, records each whole request (head and body, by Content-Length), and
// answers with the raw bytes it was given, then closes the connection; or, when told to stay
// silent, keeps the connection open without a word until the client gives up. Everything is
// closed and the thread joined when the object goes.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarnix::testing {

class HttpRecorder {
 public:
  HttpRecorder();
  ~HttpRecorder();
  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:port", as the update server setting names it.
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }

  // The raw answer to the next requests ("HTTP/1.1 200 OK\r\n...").
  void Answer(std::string raw);
  // A 200 answer with that body and a Content-Length.
  void AnswerBody(std::string_view body);
  void StaySilent();

  std::vector<std::string> requests() const;

 private:
  void Serve();
  void Handle(int connection);

  int listener_ = -1;
  int stop_read_ = -1;
  int stop_write_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string answer_;
  bool silent_ = false;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace quarnix::testing
