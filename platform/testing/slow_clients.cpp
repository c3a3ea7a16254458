/*
 * Drives a web server with raw connections. The first helper keeps several clients sending
 * unfinished request heads from a background thread while a normal client fetches a target. The
 * second sends pipelined requests all at once. Both collect bytes until the server closes or a
 * bound passes, then split them into answers framed by Content-Length.
 */
#include "platform/testing/slow_clients.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/testing/raw_connection.h"

namespace quarnix::testing {
namespace {

// The answers in `bytes`, each framed by its Content-Length; stops at the first one that is
// incomplete or unframed.
std::vector<PlainAnswer> SplitAnswers(const std::string& bytes) {
  std::vector<PlainAnswer> answers;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t head_end = bytes.find("\r\n\r\n", at);
    if (head_end == std::string::npos) break;
    const std::string head = bytes.substr(at, head_end - at);
    const std::size_t length_at = head.find("\r\nContent-Length: ");
    if (length_at == std::string::npos) break;
    // 18 is the length of "\r\nContent-Length: ", so stoul reads the digits that follow it.
    const std::size_t length = std::stoul(head.substr(length_at + 18));
    // Fewer body bytes than announced means the answer is incomplete, so it and every later answer
    // are dropped.
    if (bytes.size() - head_end - 4 < length) break;
    // The status line is the head up to its first CRLF.
    answers.push_back({head.substr(0, head.find("\r\n")), bytes.substr(head_end + 4, length)});
    at = head_end + 4 + length;
  }
  return answers;
}

}  // namespace

std::string BodyBesideTricklingClients(int port, int slow, const std::string& target) {
  std::vector<std::unique_ptr<RawConnection>> connections;
  for (int i = 0; i < slow; ++i) {
    connections.push_back(std::make_unique<RawConnection>(port));
    connections.back()->Send("GET " + target + " HTTP/1.1\r\nHost: localhost\r\n");
  }
  std::atomic<bool> done = false;
  // Sleeps in 100 ms ticks rather than a whole second, so setting done ends the thread within one
  // tick.
  std::thread trickle([&] {
    for (int line = 0; !done && line < 15; ++line) {
      for (auto& connection : connections) {
        connection->Send("X-Slow: " + std::to_string(line) + "\r\n");
      }
      for (int tick = 0; !done && tick < 10; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  });
  RawConnection normal(port);
  normal.Send("GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
  std::string answer;
  bool closed = false;
  // Up to 12 one-second reads, ending early once the server closes.
  for (int round = 0; round < 12 && !closed; ++round) answer += normal.Read(1000, &closed);
  // done is set before the join so the trickle thread leaves its sleeps. The slow connections
  // close when `connections` goes out of scope.
  done = true;
  trickle.join();
  const std::vector<PlainAnswer> answers = SplitAnswers(answer);
  return answers.empty() ? "" : answers[0].body;
}

std::vector<PlainAnswer> PipelinedAnswers(int port, const std::string& requests) {
  RawConnection connection(port);
  connection.Send(requests);
  std::string bytes;
  bool closed = false;
  for (int round = 0; round < 30 && !closed; ++round) bytes += connection.Read(1000, &closed);
  return SplitAnswers(bytes);
}

}  // namespace quarnix::testing
