/*
 * Checks a configured server as a host name or IPv4 address with an optional port, then puts
 * together the request address from it, a path and an escaped query. The server is trimmed and
 * split at its first colon, and each part is checked before anything is written to the output.
 */
#include "platform/http/http_url.h"

#include <cctype>

#include "platform/http/web_input.h"
#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

// The longest a domain name can be in its dotted text form.
constexpr std::size_t kMaxHostLength = 253;

bool ValidHost(std::string_view host) {
  // Brackets, "@", "/", "?", ":" and blanks all fail the character loop below.
  if (host.empty() || host.size() > kMaxHostLength || host.front() == '-' || host.front() == '.') {
    return false;
  }
  for (const char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  }
  return true;
}

bool ValidPort(std::string_view port) {
  // Five digits at most, so the value cannot go above 99999 and stays within int before the range
  // check.
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (const char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool BuildHttpUrl(std::string_view server, std::string_view path, std::string_view query,
                  std::string* url) {
  const std::string_view trimmed = TrimView(server);
  // Only the first colon splits the server, so in "host:80:81" the port is "80:81", which fails
  // the digit check.
  const std::size_t colon = trimmed.find(':');
  const std::string_view host = trimmed.substr(0, colon);
  // With no colon the port is 80; with a colon and nothing after it, as in "host:", the port is
  // empty and refused.
  const std::string_view port = colon == std::string_view::npos ? "80" : trimmed.substr(colon + 1);
  if (!ValidHost(host) || !ValidPort(port)) return false;
  *url = "http://" + std::string(host) + ":" + std::string(port) + std::string(path) + "?" +
         Escape(query, WebText::kQuery);
  return true;
}

}  // namespace quarnix::platform
