// A server program a test starts in the background: its standard output is read until the line
// it prints once it listens (the port is taken from "http://ADDRESS:PORT/" in that line), or
// its port is tried until it accepts; its standard error is kept in a file for the test to read. The server is stopped with SIGTERM,
// and SIGKILL if it has not ended within 10 s, when the object goes or Stop() is called.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quarnix::testing {

// A TCP port on 127.0.0.1 that is free at the moment of asking.
int FreeLoopbackPort();

// The path of the Unix socket a server listens on.
struct UnixSocket {
  std::string path;
};

class ServerProcess {
 public:
  // Starts `arguments` (the program first) with the extra environment `environment`
  // ("NAME=value"), and waits up to 60 s for the line that says it listens. Throws
  // std::runtime_error when the program ends or stays silent instead.
  ServerProcess(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment, const std::string& error_file);
  // For a server that prints nothing: ready once 127.0.0.1:`port` accepts connections.
  ServerProcess(const std::vector<std::string>& arguments, const std::string& error_file,
                int port);
  // The same for a server on a Unix socket: ready once `socket` accepts connections.
  ServerProcess(const std::vector<std::string>& arguments, const std::string& error_file,
                const UnixSocket& socket);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& ready_line() const { return ready_line_; }
  // Stops the server; its exit status (128 + signal when killed).
  int Stop();

 private:
  void Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::string& error_file, int* output);
  // Returns once `accepts` says the server takes connections; stops it and throws `failure`
  // when it ends first or a minute passes.
  void WaitUntilAccepting(const std::function<bool()>& accepts, const std::string& failure);

  pid_t pid_ = -1;
  int port_ = 0;
  std::string ready_line_;
  int exit_status_ = -1;
};

}  // namespace quarnix::testing
