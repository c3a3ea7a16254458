#include "platform/http_server/stream_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quarnix::platform {
namespace {

// Whether no byte from the peer waits unread on `fd`: closing it then sends no reset.
bool NothingWaiting(int fd) {
  char byte;
  return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
}

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;
// After an answer that ends the connection, what the client still sends is read and dropped
// for this long, so that closing does not reset the connection before the client has read the
// answer.
constexpr auto kLingerTime = std::chrono::seconds(2);
// How often deadlines are looked at.
constexpr auto kSweepInterval = std::chrono::milliseconds(250);
// A listening socket that failed for want of descriptors is left alone this long.
constexpr auto kAcceptPause = std::chrono::seconds(1);

// Event tags below the first connection's id.
constexpr std::uint64_t kListenTag = 1;
constexpr std::uint64_t kWakeTag = 2;
constexpr std::uint64_t kSignalTag = 3;
constexpr std::uint64_t kFirstConnection = 16;

// Descriptors kept for what pages open (files, sockets, databases) beside the connections.
constexpr rlim_t kDescriptorsForPages = 256;

// How many connections may be open: `wanted`, with the descriptor limit raised as far as the
// system lets, else as many as leave pages their share. Connections never starve pages of
// descriptors.
std::size_t ConnectionsThatFit(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  const rlim_t needed = static_cast<rlim_t>(wanted) + kDescriptorsForPages;
  if (limit.rlim_cur < needed) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= needed) return wanted;
  return limit.rlim_cur > 2 * kDescriptorsForPages
             ? static_cast<std::size_t>(limit.rlim_cur - kDescriptorsForPages)
             : static_cast<std::size_t>(limit.rlim_cur / 2);
}

std::string PeerAddress(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = "";
  if (peer.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text,
              sizeof text);
  }
  return text;
}

}  // namespace

// The event thread's state: connections, the jobs for the workers and their answers.
class StreamServer::Loop {
 public:
  Loop(StreamServer& server, int signal_fd)
      : server_(server),
        limits_(server.settings_.limits),
        max_connections_(ConnectionsThatFit(limits_.max_connections)),
        signal_fd_(signal_fd) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    Watch(server_.listen_fd_, kListenTag, EPOLLIN);
    Watch(server_.wake_fd_, kWakeTag, EPOLLIN);
    if (signal_fd_ >= 0) Watch(signal_fd_, kSignalTag, EPOLLIN);
    const int workers = limits_.workers > 0 ? limits_.workers : 1;
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~Loop() {
    {
      std::lock_guard lock(mutex_);
      workers_quit_ = true;
    }
    jobs_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    for (auto& [id, connection] : connections_) close(connection.fd);
    close(epoll_);
  }

  void Run() {
    Clock::time_point drain_until = Clock::time_point::max();
    Clock::time_point next_sweep = Clock::now() + kSweepInterval;
    epoll_event events[128];
    while (true) {
      if (server_.stopping_ && drain_until == Clock::time_point::max()) {
        drain_until = Clock::now() + std::chrono::seconds(kStopDrainSeconds);
        BeginStop();
      }
      if (drain_until != Clock::time_point::max() &&
          (connections_.empty() || Clock::now() >= drain_until)) {
        return;
      }
      const int count = epoll_wait(epoll_, events, 128, 250);
      for (int i = 0; i < count; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kListenTag) {
          Accept();
        } else if (tag == kWakeTag) {
          std::uint64_t ignored;
          [[maybe_unused]] ssize_t got = read(server_.wake_fd_, &ignored, sizeof ignored);
          TakeAnswers();
        } else if (tag == kSignalTag) {
          signalfd_siginfo info;
          [[maybe_unused]] ssize_t got = read(signal_fd_, &info, sizeof info);
          if (!server_.stopping_.exchange(true) && server_.on_signal_) server_.on_signal_();
        } else {
          Serve(tag, events[i].events);
        }
      }
      if (Clock::now() >= next_sweep) {
        Sweep();
        next_sweep = Clock::now() + kSweepInterval;
      }
    }
  }

 private:
  enum class State {
    kReading,   // reading a request (answers of the protocol's own may be going out)
    kInWorker,  // a worker runs the page; nothing is read meanwhile
    kWriting,   // the page's answer goes out; then the next request is read
    kClosing,   // a last answer goes out; then the rest the client sends is dropped
    kLingering, // reading and dropping until the client closes or kLingerTime passes
  };

  struct Connection {
    int fd = -1;
    std::string remote_addr;
    std::unique_ptr<StreamProtocol> protocol;
    std::string input;
    std::string output;
    std::size_t sent = 0;
    State state = State::kReading;
    StreamPhase phase = StreamPhase::kRequestLine;
    Clock::time_point request_start;
    Clock::time_point deadline;
    std::uint32_t interest = 0;
  };

  struct Job {
    std::uint64_t id;
    HttpRequest request;
  };
  struct Done {
    std::uint64_t id;
    HttpResponse response;
  };

  void Watch(int fd, std::uint64_t tag, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
  }

  void Accept() {
    while (!server_.stopping_) {
      sockaddr_storage peer{};
      socklen_t size = sizeof peer;
      const int fd = accept4(server_.listen_fd_, reinterpret_cast<sockaddr*>(&peer), &size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: the socket would wake the loop at once again and again.
          epoll_ctl(epoll_, EPOLL_CTL_DEL, server_.listen_fd_, nullptr);
          accept_paused_until_ = Clock::now() + kAcceptPause;
        }
        return;
      }
      if (connections_.size() >= max_connections_) {
        close(fd);
        continue;
      }
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails harmlessly on Unix
      const std::uint64_t id = next_id_++;
      Connection& connection = connections_[id];
      connection.fd = fd;
      connection.remote_addr = PeerAddress(peer);
      connection.protocol = server_.protocol_();
      connection.request_start = Clock::now();
      connection.deadline =
          connection.request_start + std::chrono::seconds(limits_.request_line_timeout_seconds);
      connection.interest = EPOLLIN;
      Watch(fd, id, EPOLLIN);
    }
  }

  void Serve(std::uint64_t id, std::uint32_t events) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    Connection& connection = found->second;
    if ((events & (EPOLLERR | EPOLLHUP)) != 0 && connection.state != State::kReading &&
        connection.state != State::kLingering) {
      // Nothing more can reach the client; a page still running is answered into nothing.
      Close(id);
      return;
    }
    if ((events & EPOLLOUT) != 0 && !Flush(id, connection)) return;
    if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 &&
        (connection.state == State::kReading || connection.state == State::kLingering)) {
      char buffer[kReadChunk];
      const ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        Close(id);
        return;
      }
      if (got < 0) return;
      if (connection.state == State::kLingering) return;
      connection.input.append(buffer, static_cast<std::size_t>(got));
      Process(id, connection);
    }
  }

  // Hands the protocol what has arrived and acts on its step.
  void Process(std::uint64_t id, Connection& connection) {
    StreamStep step = connection.protocol->Read(&connection.input);
    NotePhase(connection);
    switch (step.kind) {
      case StreamStep::kNeedMore:
        if (!step.output.empty()) Send(id, connection, std::move(step.output));
        break;
      case StreamStep::kRequest: {
        connection.state = State::kInWorker;
        // A FastCGI front end names the visitor's address itself.
        if (step.request.remote_addr.empty()) step.request.remote_addr = connection.remote_addr;
        {
          std::lock_guard lock(mutex_);
          jobs_.push_back({id, std::move(step.request)});
        }
        jobs_ready_.notify_one();
        break;
      }
      case StreamStep::kAnswer:
        if (step.close_after) {
          connection.state = State::kClosing;
        } else {
          connection.state = State::kWriting;
        }
        StartAnswer(connection);
        Send(id, connection, std::move(step.output));
        break;
      case StreamStep::kClose:
        Close(id);
        return;
    }
    // Sending may have ended the connection.
    if (connections_.count(id) != 0) Interest(id, connection);
  }

  // A new phase starts its deadline: the headers' counts from the request's first byte.
  void NotePhase(Connection& connection) {
    const StreamPhase phase = connection.protocol->phase();
    if (phase == connection.phase) return;
    const Clock::time_point now = Clock::now();
    switch (phase) {
      case StreamPhase::kIdle:
        connection.deadline = now + std::chrono::seconds(limits_.keep_alive_timeout_seconds);
        break;
      case StreamPhase::kRequestLine:
        connection.request_start = now;
        connection.deadline = now + std::chrono::seconds(limits_.request_line_timeout_seconds);
        break;
      case StreamPhase::kHeaders:
        connection.deadline =
            connection.request_start + std::chrono::seconds(limits_.header_timeout_seconds);
        break;
      case StreamPhase::kBody:
        connection.deadline = now + std::chrono::seconds(limits_.body_timeout_seconds);
        break;
    }
    connection.phase = phase;
  }

  void StartAnswer(Connection& connection) {
    connection.deadline = Clock::now() + std::chrono::seconds(limits_.send_timeout_seconds);
  }

  // Queues bytes and sends what the socket takes now.
  void Send(std::uint64_t id, Connection& connection, std::string bytes) {
    if (connection.output.empty()) {
      connection.output = std::move(bytes);
      connection.sent = 0;
    } else {
      connection.output += bytes;
    }
    Flush(id, connection);
  }

  // Sends what the socket takes; false when the connection is gone.
  bool Flush(std::uint64_t id, Connection& connection) {
    while (connection.sent < connection.output.size()) {
      const ssize_t put = send(connection.fd, connection.output.data() + connection.sent,
                               connection.output.size() - connection.sent, MSG_NOSIGNAL);
      if (put < 0) {
        if (errno == EAGAIN || errno == EINTR) return true;
        Close(id);
        return false;
      }
      connection.sent += static_cast<std::size_t>(put);
    }
    connection.output.clear();
    connection.sent = 0;
    if (connection.state == State::kWriting) {
      // The answer is out: the next request, perhaps already here, is read.
      connection.state = State::kReading;
      connection.phase = StreamPhase::kIdle;
      connection.deadline =
          Clock::now() + std::chrono::seconds(limits_.keep_alive_timeout_seconds);
      Process(id, connection);
      return connections_.count(id) != 0;
    }
    if (connection.state == State::kClosing) {
      if (server_.stopping_ || (connection.protocol->PeerIsDone() && connection.input.empty() &&
                                NothingWaiting(connection.fd))) {
        Close(id);
        return false;
      }
      shutdown(connection.fd, SHUT_WR);
      connection.state = State::kLingering;
      connection.deadline = Clock::now() + kLingerTime;
      connection.input.clear();
    }
    Interest(id, connection);
    return true;
  }

  void Interest(std::uint64_t id, Connection& connection) {
    std::uint32_t wanted = 0;
    if (connection.state == State::kReading || connection.state == State::kLingering) {
      wanted |= EPOLLIN;
    }
    if (!connection.output.empty()) wanted |= EPOLLOUT;
    if (wanted == connection.interest) return;
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = id;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
    connection.interest = wanted;
  }

  void Close(std::uint64_t id) {
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    close(found->second.fd);  // leaves the epoll set with it
    connections_.erase(found);
  }

  void TakeAnswers() {
    std::vector<Done> done;
    {
      std::lock_guard lock(mutex_);
      done.swap(done_);
    }
    for (Done& answer : done) {
      const auto found = connections_.find(answer.id);
      if (found == connections_.end()) continue;  // the client went away meanwhile
      Connection& connection = found->second;
      bool close_after = false;
      std::string bytes = connection.protocol->Answer(answer.response, &close_after);
      connection.state = close_after || server_.stopping_ ? State::kClosing : State::kWriting;
      StartAnswer(connection);
      Send(answer.id, connection, std::move(bytes));
      if (connections_.count(answer.id) != 0) Interest(answer.id, connection);
    }
  }

  // Ends what has passed its deadline.
  void Sweep() {
    const Clock::time_point now = Clock::now();
    if (now >= accept_paused_until_ && accept_paused_until_ != Clock::time_point{} &&
        !server_.stopping_) {
      Watch(server_.listen_fd_, kListenTag, EPOLLIN);
      accept_paused_until_ = Clock::time_point{};
    }
    std::vector<std::uint64_t> expired;
    for (auto& [id, connection] : connections_) {
      if (connection.state != State::kInWorker && now >= connection.deadline) {
        expired.push_back(id);
      }
    }
    for (const std::uint64_t id : expired) {
      Connection& connection = connections_.at(id);
      if (connection.state == State::kReading) {
        // One try at telling the client why; it has had its time.
        const std::string answer = connection.protocol->TimedOut();
        if (!answer.empty()) send(connection.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      Close(id);
    }
  }

  // Accepts nothing more and ends every connection that is not waiting for its page.
  void BeginStop() {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, server_.listen_fd_, nullptr);
    std::vector<std::uint64_t> idle;
    for (auto& [id, connection] : connections_) {
      if (connection.state != State::kInWorker) idle.push_back(id);
    }
    for (const std::uint64_t id : idle) Close(id);
  }

  void Work() {
    while (true) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        jobs_ready_.wait(lock, [this] { return workers_quit_ || !jobs_.empty(); });
        if (workers_quit_) return;  // requests not yet begun are not run after a stop
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      HttpResponse response;
      try {
        response = server_.handler_(job.request);
      } catch (...) {
        response = HttpResponse{};
        response.status = 500;
        response.reason = "Internal Server Error";
        response.content_type = "text/plain; charset=utf-8";
        response.body = "500 Internal Server Error\n";
      }
      {
        std::lock_guard lock(mutex_);
        done_.push_back({job.id, std::move(response)});
      }
      const std::uint64_t one = 1;
      [[maybe_unused]] ssize_t put = write(server_.wake_fd_, &one, sizeof one);
    }
  }

  StreamServer& server_;
  const ConnectionLimits& limits_;
  const std::size_t max_connections_;
  int signal_fd_;
  int epoll_ = -1;
  std::uint64_t next_id_ = kFirstConnection;
  std::unordered_map<std::uint64_t, Connection> connections_;
  Clock::time_point accept_paused_until_{};

  std::mutex mutex_;
  std::condition_variable jobs_ready_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  bool workers_quit_ = false;
  std::vector<std::thread> workers_;
};

StreamServer::StreamServer(ListenerSettings settings, ProtocolFactory protocol, Handler handler)
    : settings_(std::move(settings)), protocol_(std::move(protocol)), handler_(std::move(handler)) {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

StreamServer::~StreamServer() {
  if (listen_fd_ >= 0) close(listen_fd_);
  close(wake_fd_);
}

std::string StreamServer::Bind() { return OpenListeningSocket(settings_, &listen_fd_, &port_); }

void StreamServer::Run() { Serve(-1); }

void StreamServer::RunUntilSignalled(const std::function<void()>& on_signal) {
  on_signal_ = on_signal;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int signal_fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  Serve(signal_fd);
  close(signal_fd);
}

void StreamServer::Stop() {
  stopping_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t put = write(wake_fd_, &one, sizeof one);
}

void StreamServer::Serve(int signal_fd) {
  Loop loop(*this, signal_fd);
  loop.Run();
}

}  // namespace quarnix::platform
