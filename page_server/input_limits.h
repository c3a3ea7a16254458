// What the page server accepts of a request's web input before any page runs: the fields of
// its query string and url-encoded form, and its Cookie header. The defaults are those of the
// usual servers; a request over a limit is answered with a clear 4xx, so that no page, nor
// the session lookup, ever parses more than these bounds allow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/http_server/http_exchange.h"

namespace quarnix::page_server {

struct InputLimits {
  // Fields of the query string, and of a url-encoded form, each (as PHP's max_input_vars);
  // a query with more is answered 400, a form with more 413.
  std::size_t max_input_fields = 1000;
  // The Cookie header's bytes (as the header line nginx and Apache accept) and the cookies it
  // sends (as many as a browser keeps for one host); more is answered 431.
  std::size_t max_cookie_bytes = 8192;
  std::size_t max_cookies = 180;
};

// Whether the request's body is a url-encoded form, which a page reads as Request.Form.
bool HasUrlEncodedForm(const platform::HttpRequest& request);

struct InputRefusal {
  int status = 0;  // 0: the request is within every limit
  std::string message;
};

// The first limit the request is over; `query` is its query string.
InputRefusal CheckInputLimits(const InputLimits& limits, const platform::HttpRequest& request,
                              std::string_view query);

}  // namespace quarnix::page_server
