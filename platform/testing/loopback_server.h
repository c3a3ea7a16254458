// A scripted TCP server on 127.0.0.1 for tests of network clients: it listens on a free port
// and plays its script to every connection it accepts, one connection at a time, on its own
// thread. It stops, closing every socket, when the object goes, whatever the script was doing.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system/unique_fd.h"

namespace quarnix::testing {

struct ServerStep {
  enum class Kind {
    kSend,      // send `bytes`
    kPause,     // wait `milliseconds` (a client bounded by a time-out may give up meanwhile)
    kReadLine,  // read up to and including "\n"; kept in lines()
    kHold,      // keep the connection open, silent, until the client closes it or the server stops
  };
  Kind kind;
  std::string bytes;
  int milliseconds = 0;
};

inline ServerStep SendStep(std::string bytes) {
  return {ServerStep::Kind::kSend, std::move(bytes), 0};
}
inline ServerStep PauseStep(int milliseconds) { return {ServerStep::Kind::kPause, "", milliseconds}; }
inline ServerStep ReadLineStep() { return {ServerStep::Kind::kReadLine, "", 0}; }
inline ServerStep HoldStep() { return {ServerStep::Kind::kHold, "", 0}; }

class LoopbackServer {
 public:
  // An empty script accepts a connection and closes it at once. Port 0 takes a free port;
  // another port throws std::runtime_error when it cannot be had.
  explicit LoopbackServer(std::vector<ServerStep> script, int port = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // The lines the script read so far, over every connection.
  std::vector<std::string> lines() const;

 private:
  void Serve();
  void Play(int connection);
  bool WaitReadable(int fd, int milliseconds);  // false when stopping or timed out

  std::vector<ServerStep> script_;
  platform::UniqueFd listener_;
  platform::UniqueFd stop_read_;
  platform::UniqueFd stop_write_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

// A port on 127.0.0.1 at which nothing listens (bound for a moment, then released).
int UnusedLoopbackPort();

}  // namespace quarnix::testing
