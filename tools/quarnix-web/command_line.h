// The command line of quarnix-web.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "page_server/page_server.h"
#include "platform/http_server/http_listener.h"

namespace quarnix::tools {

struct WebCommand {
  platform::ListenerSettings listener;
  page_server::ServerSettings server;
  std::string user = "nobody";
  // After SIGINT or SIGTERM, how long the pages still running have before the process ends.
  std::chrono::duration<double> stop_grace{10};
  bool help = false;  // --help: show the usage and do nothing else
};

// "" and *command on success (command->help set for --help, whatever else is given);
// otherwise the usage error to show. The installation folder is
// left empty when not given; the script time limit is left alone.
std::string ParseWebCommand(const std::vector<std::string>& arguments, WebCommand* command);

inline constexpr char kWebUsage[] =
    "usage: quarnix-web --listen ADDRESS:PORT [--installation FOLDER] [--workers N]\n"
    "                   [--max-body BYTES] [--session-timeout MINUTES] [--max-sessions N]\n"
    "                   [--user NAME] [--max-script-time SECONDS] [--script-memory MIB]\n"
    "                   [--max-response BYTES] [--stop-grace SECONDS]\n"
    "       quarnix-web --help\n"
    "Serves the sites and virtual directories of the installation's WebServer.ini (default:\n"
    "the installation the program belongs to) on ADDRESS:PORT (port 0: any free port).\n"
    "Pages run on N worker threads (default 8); request bodies up to BYTES (default 1048576);\n"
    "sessions end after MINUTES without a request (default 20); at most N sessions live at\n"
    "once (default 50000), and a new visitor beyond them gets 503 until some end. Started as\n"
    "root, it becomes the user NAME (default nobody) once it listens. A page's time limit is\n"
    "QUARNIX_SCRIPT_TIMEOUT seconds (default 30). SIGINT or SIGTERM stops it.\n"
    "Limits no page can raise: no page runs longer than --max-script-time SECONDS (default\n"
    "120), whatever its Server.ScriptTimeout or QUARNIX_SCRIPT_TIMEOUT; a page's script\n"
    "memory is at most --script-memory MIB (default 128), and its response body at most\n"
    "--max-response BYTES (default 67108864); past one, the page ends with a 500 and the log\n"
    "says which limit. Once stopped, it ends the pages still running and exits within\n"
    "--stop-grace SECONDS (default 10) whatever they do.\n";

}  // namespace quarnix::tools
