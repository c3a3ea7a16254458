// What one front end (the embedded HTTP server, the FastCGI responder) lets a client hold:
// every limit a connection meets while the request is read and the answer written, with the
// defaults the usual servers have. Each is a command-line setting (tools/quarnix-web).
#pragma once

#include <cstddef>

namespace quarnix::platform {

struct ConnectionLimits {
  int workers = 8;                     // threads running pages, for complete requests only
  // Open connections; one more is closed at once. The descriptor limit is raised to fit them
  // beside 256 for pages, or else they are fewer.
  std::size_t max_connections = 1024;
  std::size_t max_body_bytes = 1024 * 1024;
  std::size_t max_header_line_bytes = 8192;  // the request line (else 414) and each header line
  std::size_t max_header_bytes = 32 * 1024;  // request line and headers together (else 431)
  std::size_t max_header_count = 100;        // header lines (else 431)
  // Deadlines, each for the whole of its part however the bytes trickle in: the request line
  // from its first byte (from the connection's start for a new connection), the headers from
  // the request's first byte, the body from the end of the headers, the answer from its first
  // byte, and the wait for a next request on a kept connection.
  int request_line_timeout_seconds = 10;
  int header_timeout_seconds = 20;
  int body_timeout_seconds = 60;
  int send_timeout_seconds = 60;
  int keep_alive_timeout_seconds = 5;
};

}  // namespace quarnix::platform
