// Building the address of an HTTP request from a configured server ("host" or "host:port"), a
// path and a query text laid out by the caller.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// "http://host:port" + path + "?" + the query escaped as WebText::kQuery (web_input.h), into
// *url. False, and no address, when the server is not a host name or IPv4 address (letters,
// digits, "." and "-"), optionally followed by ":" and a port from 1 to 65535; blanks around
// it are ignored. Port 80 when none.
bool BuildHttpUrl(std::string_view server, std::string_view path, std::string_view query,
                  std::string* url);

}  // namespace quarnix::platform
