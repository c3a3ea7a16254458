#include "tools/quarnix-web/command_line.h"

#include <charconv>

namespace quarnix::tools {
namespace {

// A whole number from `low` to `high`.
bool ParseNumber(const std::string& text, long long low, long long high, long long* number) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *number);
  return error == std::errc() && at == end && *number >= low && *number <= high;
}

}  // namespace

std::string ParseWebCommand(const std::vector<std::string>& arguments, WebCommand* command) {
  bool has_listen = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help") {
      command->help = true;
      return "";
    }
    if (i + 1 >= arguments.size()) {
      return option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown argument " + option;
    }
    const std::string& value = arguments[++i];
    long long number = 0;
    if (option == "--listen") {
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 ||
          !ParseNumber(value.substr(colon + 1), 0, 65535, &number)) {
        return "--listen needs ADDRESS:PORT, not " + value;
      }
      command->listener.address = value.substr(0, colon);
      command->listener.port = static_cast<int>(number);
      has_listen = true;
    } else if (option == "--installation") {
      if (value.empty()) return "--installation needs a folder";
      command->server.installation_folder = value;
    } else if (option == "--workers") {
      if (!ParseNumber(value, 1, 1024, &number)) return "--workers needs a number from 1 to 1024";
      command->listener.workers = static_cast<int>(number);
    } else if (option == "--max-body") {
      if (!ParseNumber(value, 0, 1LL << 40, &number)) return "--max-body needs a number of bytes";
      command->listener.max_body_bytes = command->server.max_body_bytes =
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
    } else if (option == "--max-script-time") {
      if (!ParseNumber(value, 1, 86400, &number)) {
        return "--max-script-time needs seconds from 1 to 86400";
      }
      command->server.script_time_ceiling = std::chrono::seconds(number);
    } else if (option == "--script-memory") {
      if (!ParseNumber(value, 4, 65536, &number)) {
        return "--script-memory needs MiB from 4 to 65536";
      }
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
    } else {
      return "unknown option " + option;
    }
  }
  if (!has_listen) return "--listen ADDRESS:PORT is missing";
  return "";
}

}  // namespace quarnix::tools
