// Clients that test how a web server copes with slow and pipelining clients, over raw
// connections to 127.0.0.1 (raw_connection.h). Loads and waits are bounded.
#pragma once

#include <string>
#include <vector>

namespace quarnix::testing {

// Opens `slow` connections that send a request's head a header line at a time, a line a
// second (for at most 15 s), and meanwhile asks for `target` as a normal client; the body of
// its answer, or "" when none came within 12 s.
std::string BodyBesideTricklingClients(int port, int slow, const std::string& target);

struct PlainAnswer {
  std::string status_line;
  std::string body;
};

// Sends `requests` at once on one connection (the last one should ask to close it) and reads
// the answers, framed by Content-Length, until the server closes the connection (up to 30 s).
std::vector<PlainAnswer> PipelinedAnswers(int port, const std::string& requests);

}  // namespace quarnix::testing
