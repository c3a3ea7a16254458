// WinINet's HTTP POST as the suite uses it, on libcurl: one request, direct (never through a
// proxy), nothing cached, bounded as a whole by a time limit, the answer read to its end but
// never beyond a size limit. Redirects are followed as WinINet follows them without
// INTERNET_FLAG_NO_AUTO_REDIRECT (301, 302 and 303 go on as a GET, 307 and 308 as the POST),
// a few at most and only to HTTP or HTTPS. Failures are WinINet's error codes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace quarnix::platform {

// How many redirects one request follows at most: WinINet's own default.
inline constexpr int kDefaultHttpRedirectLimit = 5;

struct HttpRequest {
  std::string url;                   // "http://host:port/path?query"
  std::string agent;                 // the User-Agent
  std::vector<std::string> headers;  // "Name: value" lines added to the request
  std::string body;
  std::chrono::milliseconds time_limit{30000};  // connecting, sending and reading together
  std::size_t body_limit = 1 << 20;             // an answer longer than this is refused
  int redirect_limit = kDefaultHttpRedirectLimit;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Sends the POST and reads the whole answer. 0 when an answer came in full (whatever its
// status); ERROR_INTERNET_TIMEOUT past the time limit; ERROR_INTERNET_CONNECTION_ABORTED when
// the body ends before its announced length; ERROR_INSUFFICIENT_BUFFER past the body limit;
// ERROR_HTTP_REDIRECT_FAILED past the redirect limit or for a redirect to another scheme than
// HTTP or HTTPS; the other WinINet codes for addresses, names, connections and answers that
// are not HTTP.
int HttpPost(const HttpRequest& request, HttpResponse* response);

}  // namespace quarnix::platform
