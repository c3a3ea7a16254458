// The command line of quarnix-web, which quarnix-fcgi shares.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "page_server/page_server.h"
#include "platform/http_server/stream_server.h"

namespace quarnix::tools {

struct WebCommand {
  platform::ListenerSettings listener;
  page_server::ServerSettings server;
  std::string user = "nobody";
  // After SIGINT or SIGTERM, how long the pages still running have before the process ends.
  std::chrono::duration<double> stop_grace{10};
  bool help = false;  // --help or -h: show the usage and do nothing else
};

// ADDRESS:PORT as a URL writes it: an IPv6 address in brackets ("[::1]:8090").
std::string ListenAddressText(const std::string& address, int port);

// Where quarnix-fcgi listens unless told otherwise, as Debian's PHP-FPM does.
inline constexpr char kDefaultFastCgiSocket[] = "/run/quarnix/quarnix-fcgi.sock";

enum class FrontEnd { kWeb, kFastCgi };

// "" and *command on success (command->help set for --help, whatever else is given);
// otherwise the usage error to show. The installation folder is left empty when not given; the
// script time limit is left alone. For kFastCgi, --listen may name a Unix socket (an absolute
// path) and defaults to kDefaultFastCgiSocket; --socket-group is accepted.
std::string ParseWebCommand(const std::vector<std::string>& arguments, WebCommand* command,
                            FrontEnd front_end = FrontEnd::kWeb);

inline constexpr char kWebUsage[] =
    "usage: quarnix-web --listen ADDRESS:PORT [--installation FOLDER] [--workers N]\n"
    "                   [--max-body BYTES] [--session-timeout MINUTES] [--max-sessions N]\n"
    "                   [--max-input-fields N] [--max-cookie-bytes BYTES] [--max-cookies N]\n"
    "                   [--session-share PERCENT] [--user NAME] [--max-script-time SECONDS]\n"
    "                   [--script-memory MIB] [--max-response BYTES] [--stop-grace SECONDS]\n"
    "                   [connection limits]\n"
    "       quarnix-web --help | --version\n"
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
    "QUARNIX_SCRIPT_TIMEOUT seconds (default 30). SIGINT or SIGTERM stops it.\n"
    "Connection limits (workers run pages for complete requests only; a slow client holds a\n"
    "connection, never a worker):\n"
    "  --max-connections N         open connections at once (default 1024)\n"
    "  --max-header-line BYTES     the request line (else 414) and each header line (else\n"
    "                              431) (default 8192)\n"
    "  --max-header-size BYTES     request line and headers together, else 431 (default 32768)\n"
    "  --max-headers N             header lines, else 431 (default 100)\n"
    "  --request-line-timeout S    the request line must arrive within S seconds of its first\n"
    "                              byte, or of the connection's start (default 10)\n"
    "  --header-timeout S          the headers within S seconds of the request's first byte\n"
    "                              (default 20)\n"
    "  --body-timeout S            the body within S seconds of the headers' end (default 60)\n"
    "  --send-timeout S            an answer must be taken within S seconds (default 60)\n"
    "  --keep-alive-timeout S      an open connection waits S seconds for its next request\n"
    "                              (default 5)\n"
    "A request that misses its deadline gets 408 and its connection is closed.\n"
    "quarnix-fcgi: --listen PATH|ADDRESS:PORT is the FastCGI socket, by default the Unix\n"
    "socket /run/quarnix/quarnix-fcgi.sock (mode 0660); TCP only when ADDRESS:PORT is given.\n"
    "  --socket-group NAME         the Unix socket's group (default www-data, when that group\n"
    "                              exists and the program starts as root)\n"
    "Limits no page can raise: no page runs longer than --max-script-time SECONDS (default\n"
    "120), whatever its Server.ScriptTimeout or QUARNIX_SCRIPT_TIMEOUT; a page's script\n"
    "memory is at most --script-memory MIB (default 128), and its response body at most\n"
    "--max-response BYTES (default 67108864); past one, the page ends with a 500 and the log\n"
    "says which limit. Once stopped, it ends the pages still running and exits within\n"
    "--stop-grace SECONDS (default 10) whatever they do.\n";

}  // namespace quarnix::tools
