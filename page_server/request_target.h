// A request target taken apart into what the page server may look up: the path's segments,
// percent-decoded, and the raw query. Anything that could name a file outside the folder the
// URL belongs to is refused here, before any folder is consulted: a ".." segment (also when
// encoded), a NUL or other control byte, a backslash, a malformed %XX, a target that is not a
// path starting with "/". "." and empty segments are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::page_server {

struct RequestTarget {
  std::vector<std::string> segments;
  bool names_folder = false;  // the path ends with "/" (or is "/")
  std::string query;          // after "?", as sent
};

// False for a target that must be answered 400 Bad Request.
bool ParseRequestTarget(std::string_view target, RequestTarget* parsed);

}  // namespace quarnix::page_server
