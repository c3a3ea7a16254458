// Building the address of an HTTP request from a configured server ("host" or "host:port"), a
// path and a query text laid out by the caller.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// The query with every byte that a URL cannot carry as it stands (blanks, controls, '"', "#",
// "%", "<", ">", "\", "^", "`", "{", "|", "}", "[", "]", bytes above 127) written as "%XX";
// "&", "=" and the other characters a query may hold stay as they are.
std::string PercentEncodeQuery(std::string_view query);

// "http://host:port" + path + "?" + the encoded query, into *url. False, and no address, when
// the server is not a host name or IPv4 address (letters, digits, "." and "-"), optionally
// followed by ":" and a port from 1 to 65535; blanks around it are ignored. Port 80 when none.
bool BuildHttpUrl(std::string_view server, std::string_view path, std::string_view query,
                  std::string* url);

}  // namespace quarnix::platform
