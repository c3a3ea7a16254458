// One HTTP request as a front end (the embedded server, the FastCGI responder) hands it to
// its handler (the page server), and the answer it gets back. Plain data: the front end owns
// the connection.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quarnix::platform {

struct HttpRequest {
  std::string method;  // "GET", "POST", ... as sent
  std::string target;  // the request target as sent: "/shop/list.asp?a=1", still encoded
  std::string host;    // the Host header
  std::string remote_addr;
  bool https = false;
  std::string cookie_header;
  std::string content_type;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::string content_type = "text/html";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

}  // namespace quarnix::platform
