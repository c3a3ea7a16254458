// The command line of quarnix-web.
#pragma once

#include <string>
#include <vector>

#include "page_server/page_server.h"
#include "platform/http_server/http_listener.h"

namespace quarnix::tools {

struct WebCommand {
  platform::ListenerSettings listener;
  page_server::ServerSettings server;
  std::string user = "nobody";
  bool help = false;  // --help: show the usage and do nothing else
};

// "" and *command on success (command->help set for --help, whatever else is given);
// otherwise the usage error to show. The installation folder is
// left empty when not given; the script time limit is left alone.
std::string ParseWebCommand(const std::vector<std::string>& arguments, WebCommand* command);

inline constexpr char kWebUsage[] =
    "usage: quarnix-web --listen ADDRESS:PORT [--installation FOLDER] [--workers N]\n"
    "                   [--max-body BYTES] [--session-timeout MINUTES] [--max-sessions N]\n"
    "                   [--max-input-fields N] [--max-cookie-bytes BYTES] [--max-cookies N]\n"
    "                   [--session-share PERCENT] [--user NAME]\n"
    "       quarnix-web --help\n"
    "Serves the sites and virtual directories of the installation's WebServer.ini (default:\n"
    "the installation the program belongs to) on ADDRESS:PORT (port 0: any free port).\n"
    "Pages run on N worker threads (default 8); request bodies up to BYTES (default 1048576);\n"
    "a query string, and a url-encoded form, of up to N fields each (--max-input-fields,\n"
    "default 1000; more: 400 for a query, 413 for a form); a Cookie header of up to BYTES\n"
    "(--max-cookie-bytes, default 8192) and N cookies (--max-cookies, default 180; more: 431);\n"
    "sessions end after MINUTES without a request (default 20); at most N sessions live at\n"
    "once (default 50000), and a new visitor beyond them gets 503 until some end; visitors\n"
    "from one client address (an IPv6 /64) hold at most PERCENT of N (default 1). Started as\n"
    "root, it becomes the user NAME (default nobody) once it listens. A page's time limit is\n"
    "QUARNIX_SCRIPT_TIMEOUT seconds (default 30). SIGINT or SIGTERM stops it.\n";

}  // namespace quarnix::tools
