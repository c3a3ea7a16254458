/*
 * Turns the web server's command-line arguments into a WebCommand. ParseWebCommand takes the
 * arguments in order, each a known option with a value. Connection limits go through the
 * kLimitOptions table and its member pointers, the other options through one branch each, and a
 * repeated option keeps its last value. The first fault returns as a message, with "" meaning
 * success. FrontEnd::kFastCgi adds --socket-group, a socket path for --listen and a default socket
 * when --listen is absent; ListenAddressText writes an address back in the form --listen reads.
 */
#include "tools/quarnix-web/command_line.h"

#include <charconv>

#include "platform/command_line/command_line.h"

namespace quarnix::tools {
namespace {

// A whole number from `low` to `high`.
bool ParseNumber(const std::string& text, long long low, long long high, long long* number) {
  // from_chars must consume the whole text: "8090x", " 80", "+80" and "" all fail, and a value
  // beyond long long sets an error; "-5" parses and then fails the range.
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *number);
  return error == std::errc() && at == end && *number >= low && *number <= high;
}

// The connection limits: option, range, and where the value goes.
struct LimitOption {
  const char* name;
  long long low;
  long long high;
  const char* what;  // for the usage error: "--name needs WHAT"
  // Exactly one of the two member pointers is set in each entry: bytes names a std::size_t field,
  // counts included, and seconds an int field.
  std::size_t platform::ConnectionLimits::*bytes;
  int platform::ConnectionLimits::*seconds;
};

// The shifted highs equal the numbers in the texts: 1 << 20 is 1048576 and 1 << 24 is 16777216.
constexpr LimitOption kLimitOptions[] = {
    {"--max-connections", 1, 1000000, "a number from 1 to 1000000",
     &platform::ConnectionLimits::max_connections, nullptr},
    {"--max-header-line", 256, 1 << 20, "bytes from 256 to 1048576",
     &platform::ConnectionLimits::max_header_line_bytes, nullptr},
    {"--max-header-size", 256, 1 << 24, "bytes from 256 to 16777216",
     &platform::ConnectionLimits::max_header_bytes, nullptr},
    {"--max-headers", 1, 100000, "a number from 1 to 100000",
     &platform::ConnectionLimits::max_header_count, nullptr},
    {"--request-line-timeout", 1, 3600, "seconds from 1 to 3600", nullptr,
     &platform::ConnectionLimits::request_line_timeout_seconds},
    {"--header-timeout", 1, 3600, "seconds from 1 to 3600", nullptr,
     &platform::ConnectionLimits::header_timeout_seconds},
    {"--body-timeout", 1, 86400, "seconds from 1 to 86400", nullptr,
     &platform::ConnectionLimits::body_timeout_seconds},
    {"--send-timeout", 1, 86400, "seconds from 1 to 86400", nullptr,
     &platform::ConnectionLimits::send_timeout_seconds},
    {"--keep-alive-timeout", 1, 3600, "seconds from 1 to 3600", nullptr,
     &platform::ConnectionLimits::keep_alive_timeout_seconds},
};

// The options besides the connection limits; each takes a value.
constexpr const char* kValueOptions[] = {
    "--listen",         "--installation",     "--workers",        "--max-body",
    "--session-timeout", "--max-sessions",    "--max-input-fields", "--max-cookie-bytes",
    "--max-cookies",    "--session-share",    "--max-script-time", "--script-memory",
    "--max-response",   "--stop-grace",       "--user"};

// --socket-group is known only for FastCGI; elsewhere it fails as an unknown option.
bool IsKnownOption(const std::string& option, bool fastcgi) {
  if (fastcgi && option == "--socket-group") return true;
  for (const char* name : kValueOptions) {
    if (option == name) return true;
  }
  for (const LimitOption& limit : kLimitOptions) {
    if (option == limit.name) return true;
  }
  return false;
}

}  // namespace

std::string ListenAddressText(const std::string& address, int port) {
  const bool ipv6 = address.find(':') != std::string::npos;
  return (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

std::string ParseWebCommand(const std::vector<std::string>& arguments, WebCommand* command,
                            FrontEnd front_end) {
  const bool fastcgi = front_end == FrontEnd::kFastCgi;
  bool has_listen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Help stops parsing at once: options before it are already in *command, and those after it
    // are never checked.
    if (option == "--help" || option == "-h") {
      command->help = true;
      return "";
    }
    // Checks run in order: the argument must look like an option, then be known for this front
    // end, then have a value.
    if (!platform::LooksLikeOption(option)) return "unknown argument " + option;
    if (!IsKnownOption(option, fastcgi)) return "unknown option " + option;
    std::string value;
    if (std::string fault = platform::TakeOptionValue(arguments, &i, &value); !fault.empty()) {
      return fault;
    }
    long long number = 0;
    const LimitOption* limit = nullptr;
    for (const LimitOption& candidate : kLimitOptions) {
      if (option == candidate.name) limit = &candidate;
    }
    if (limit != nullptr) {
      if (!ParseNumber(value, limit->low, limit->high, &number)) {
        return option + " needs " + limit->what;
      }
      platform::ConnectionLimits& limits = command->listener.limits;
      // The member pointer that is set chooses the cast: size_t for byte and count fields, int for
      // seconds.
      if (limit->bytes != nullptr) limits.*(limit->bytes) = static_cast<std::size_t>(number);
      if (limit->seconds != nullptr) limits.*(limit->seconds) = static_cast<int>(number);
    } else if (option == "--listen") {
      has_listen = true;
      // A FastCGI value starting with / is a socket path, stored whole with port 0; without
      // FastCGI the same value must parse as ADDRESS:PORT.
      if (fastcgi && !value.empty() && value[0] == '/') {
        command->listener.address = value;
        command->listener.port = 0;
        continue;
      }
      // The last colon splits off the port, so [::1]:8090 gives [::1] and 8090, and a bare
      // ::1:8090 also splits there; a leading colon, as in :8090, leaves no address and fails.
      // Port 0 is accepted.
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 ||
          !ParseNumber(value.substr(colon + 1), 0, 65535, &number)) {
        return fastcgi ? "--listen needs the path of a socket or ADDRESS:PORT, not " + value
                       : "--listen needs ADDRESS:PORT, not " + value;
      }
      // An IPv6 literal comes in brackets, as in a URL: [::1]:8090.
      std::string address = value.substr(0, colon);
      // The length must exceed 2, so [] is left as it is rather than becoming empty.
      if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
      }
      command->listener.address = address;
      command->listener.port = static_cast<int>(number);
    } else if (option == "--socket-group" && fastcgi) {
      // An empty group name is refused, as are empty --installation and --user values; the other
      // options are checked by range.
      if (value.empty()) return "--socket-group needs a group name";
      command->listener.socket_group = value;
    } else if (option == "--installation") {
      if (value.empty()) return "--installation needs a folder";
      command->server.installation_folder = value;
    } else if (option == "--workers") {
      if (!ParseNumber(value, 1, 1024, &number)) return "--workers needs a number from 1 to 1024";
      command->listener.limits.workers = static_cast<int>(number);
    } else if (option == "--max-body") {
      // 1LL << 40 is 1099511627776, so --max-body takes 0 up to that many bytes.
      if (!ParseNumber(value, 0, 1LL << 40, &number)) return "--max-body needs a number of bytes";
      // The same cap goes to both the listener limits and the server.
      command->listener.limits.max_body_bytes = command->server.max_body_bytes =
          static_cast<std::size_t>(number);
    } else if (option == "--session-timeout") {
      if (!ParseNumber(value, 1, 1440, &number)) {
        return "--session-timeout needs minutes from 1 to 1440";
      }
      command->server.session_timeout_minutes = static_cast<int>(number);
    } else if (option == "--max-sessions") {
      if (!ParseNumber(value, 1, 100000000, &number)) {
        return "--max-sessions needs a number from 1 to 100000000";
      }
      command->server.max_sessions = static_cast<std::size_t>(number);
    } else if (option == "--max-input-fields") {
      if (!ParseNumber(value, 1, 1000000, &number)) {
        return "--max-input-fields needs a number from 1 to 1000000";
      }
      command->server.input_limits.max_input_fields = static_cast<std::size_t>(number);
    } else if (option == "--max-cookie-bytes") {
      if (!ParseNumber(value, 1, 1 << 20, &number)) {
        return "--max-cookie-bytes needs a number of bytes from 1 to 1048576";
      }
      command->server.input_limits.max_cookie_bytes = static_cast<std::size_t>(number);
    } else if (option == "--max-cookies") {
      if (!ParseNumber(value, 1, 100000, &number)) {
        return "--max-cookies needs a number from 1 to 100000";
      }
      command->server.input_limits.max_cookies = static_cast<std::size_t>(number);
    } else if (option == "--session-share") {
      if (!ParseNumber(value, 1, 100, &number)) {
        return "--session-share needs a percentage from 1 to 100";
      }
      command->server.session_share_percent = static_cast<int>(number);
    } else if (option == "--max-script-time") {
      if (!ParseNumber(value, 1, 86400, &number)) {
        return "--max-script-time needs seconds from 1 to 86400";
      }
      command->server.script_time_ceiling = std::chrono::seconds(number);
    } else if (option == "--script-memory") {
      if (!ParseNumber(value, 4, 65536, &number)) {
        return "--script-memory needs MiB from 4 to 65536";
      }
      // MiB to bytes: 4 becomes 4194304, and 65536 becomes 68719476736.
      command->server.script_heap_bytes = static_cast<std::size_t>(number) << 20;
    } else if (option == "--max-response") {
      if (!ParseNumber(value, 1024, 1LL << 40, &number)) {
        return "--max-response needs a number of bytes from 1024";
      }
      command->server.max_response_bytes = static_cast<std::size_t>(number);
    } else if (option == "--stop-grace") {
      if (!ParseNumber(value, 1, 3600, &number)) {
        return "--stop-grace needs seconds from 1 to 3600";
      }
      command->stop_grace = std::chrono::seconds(number);
    } else if (option == "--user") {
      if (value.empty()) return "--user needs a user name";
      command->user = value;
    }
  }
  // Only HTTP needs --listen; FastCGI falls back to kDefaultFastCgiSocket with port 0.
  if (!has_listen) {
    if (!fastcgi) return "--listen ADDRESS:PORT is missing";
    command->listener.address = kDefaultFastCgiSocket;
    command->listener.port = 0;
  }
  return "";
}

}  // namespace quarnix::tools
