/*
 * Builds the answers the servers give on their own: one switch maps a status to its reason text,
 * and StatusResponse wraps that in a plain-text body. For example, StatusResponse(413, "too big")
 * gives the body "413 Payload Too Large: too big\n".
 */
#include "platform/http_server/status_response.h"

#include <string>

namespace quarnix::platform {

std::string_view StandardReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Object moved";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "";
  }
}

// For a status the switch does not list, the reason is "", so the body reads like "418 : why".
HttpResponse StatusResponse(int status, std::string_view why) {
  HttpResponse response;
  response.status = status;
  response.reason = std::string(StandardReason(status));
  response.content_type = "text/plain; charset=utf-8";
  response.body = std::to_string(status) + " " + response.reason + ": " + std::string(why) + "\n";
  return response;
}

}  // namespace quarnix::platform
