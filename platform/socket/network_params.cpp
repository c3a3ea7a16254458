/*
 * Finds the first DNS server in resolver configuration text. FirstNameServer scans the text line
 * by line, and SystemDnsServer reads the configuration file and hands its text over, giving ""
 * when the read fails.
 */
#include "platform/socket/network_params.h"

#include "platform/file_system/file_system.h"

namespace quarnix::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string FirstNameServer(std::string_view resolv_conf) {
  constexpr std::string_view kKeyword = "nameserver";
  while (!resolv_conf.empty()) {
    const std::size_t end = resolv_conf.find('\n');
    std::string_view line = resolv_conf.substr(0, end);
    // The rest is advanced before any continue, so each pass consumes one line; a last line
    // without a newline leaves nothing.
    resolv_conf = end == std::string_view::npos ? std::string_view() : resolv_conf.substr(end + 1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.substr(0, kKeyword.size()) != kKeyword) continue;
    line.remove_prefix(kKeyword.size());
    if (line.empty() || !IsBlank(line.front())) continue;  // "nameservers" is another word
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    std::size_t length = 0;
    // The address stops at a blank (CR included) or a comment sign, so "::1 # local\r" yields
    // "::1".
    while (length < line.size() && !IsBlank(line[length]) && line[length] != '#' &&
           line[length] != ';') {
      ++length;
    }
    // A bare "nameserver" yields length 0 and the scan goes on to the next line.
    if (length > 0) return std::string(line.substr(0, length));
  }
  return "";
}

std::string SystemDnsServer() {
  std::string text;
  if (ReadFileBytes(kResolverConfiguration, &text) != 0) return "";
  return FirstNameServer(text);
}

}  // namespace quarnix::platform
