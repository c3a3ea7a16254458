/*
 * Starts a server with posix_spawn and decides when it is ready in one of two ways. Either it
 * reads the server's standard output through a pipe up to the first line and parses the port from
 * it, or it retries a connect to a known TCP port or Unix socket every 100 ms. Standard error goes
 * to a file truncated at start. A server that does not become ready is stopped before the throw.
 * Stop, also run by the destructor, sends SIGTERM, escalates to SIGKILL after about 10 s and
 * caches the exit status.
 */
#include "platform/testing/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quarnix::testing {

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Port 0 in the zeroed address lets the kernel choose; getsockname reads the choice back before
  // the socket closes.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

namespace {

// Whether a server accepts a connection at `address` now.
bool Accepts(int family, const sockaddr* address, socklen_t size) {
  const int fd = socket(family, SOCK_STREAM, 0);
  // connect succeeds only once the server has begun to listen; a refusal means not yet.
  const bool up = connect(fd, address, size) == 0;
  close(fd);
  return up;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& arguments,
                             const std::string& error_file, int port)
    : port_(port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Spawn(arguments, {}, error_file, nullptr);
  WaitUntilAccepting(
      [&] { return Accepts(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof address); },
      arguments[0] + " did not start listening on port " + std::to_string(port));
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments,
                             const std::string& error_file, const UnixSocket& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.path.c_str(), sizeof address.sun_path - 1);
  Spawn(arguments, {}, error_file, nullptr);
  WaitUntilAccepting(
      [&] { return Accepts(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address); },
      arguments[0] + " did not start listening on " + socket_path.path);
}

void ServerProcess::WaitUntilAccepting(const std::function<bool()>& accepts,
                                       const std::string& failure) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts()) return;
    // A child that has already ended stops the wait early instead of using up the full minute.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Stop();
  throw std::runtime_error(failure);
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::string& error_file) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  try {
    // Spawn closes the write end whether or not it succeeds, so only the read end needs closing
    // here.
    Spawn(arguments, environment, error_file, out);
  } catch (...) {
    close(out[0]);
    throw;
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {out[0], POLLIN, 0};
    // Polls in 200 ms slices, so the deadline is checked again even while the server stays silent.
    if (poll(&ready, 1, 200) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    // 0 means every writer has closed: the server ended or closed its standard output before a
    // full line.
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  // Only the first line counts; without a newline, the whole text is kept.
  ready_line_ = line.substr(0, line.find('\n'));
  const std::size_t scheme = ready_line_.find("http://");
  // The port follows the last colon: an IPv6 host holds colons of its own ("[::1]:8090").
  const std::size_t colon = scheme == std::string::npos ? std::string::npos
                                                        : ready_line_.rfind(':');
  if (colon == std::string::npos || colon < scheme + 7) {
    Stop();
    throw std::runtime_error(arguments[0] + " did not start listening: \"" + ready_line_ + "\"");
  }
  port_ = std::stoi(ready_line_.substr(colon + 1));
}

void ServerProcess::Spawn(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment,
                          const std::string& error_file, int* output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe's write end becomes the child's standard output. The original pipe descriptors carry
  // O_CLOEXEC, so they close on exec.
  if (output != nullptr) posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The extra variables are placed first, followed by a copy of the current environment.
  std::vector<std::string> env_texts(environment);
  for (char** at = environ; *at != nullptr; ++at) env_texts.emplace_back(*at);
  std::vector<char*> argv;
  // These c_str pointers into `arguments` and env_texts stay valid until posix_spawn returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& text : env_texts) envp.push_back(const_cast<char*>(text.c_str()));
  envp.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Once the parent closes its write end, the child holds the only one, so the reader sees end of
  // file when the child closes it.
  if (output != nullptr) close(output[1]);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + arguments[0]);
  }
}

ServerProcess::~ServerProcess() { Stop(); }

int ServerProcess::Stop() {
  // Already stopped: returns the cached status, or -1 if the server never started.
  if (pid_ <= 0) return exit_status_;
  kill(pid_, SIGTERM);
  int status = 0;
  // Checks up to 100 times at 100 ms intervals. If the server is still running on the last round,
  // it is killed and waited for, about 10 s in all.
  for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (i == 99) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
  // For example, a kill by SIGKILL (9) gives 137, and a normal exit 0 gives 0.
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_status_;
}

}  // namespace quarnix::testing
