// The command line of quarnix-asp: `quarnix-asp PAGE [--query TEXT] [--form TEXT] [--root FOLDER]`.
#pragma once

#include <string>
#include <vector>

#include "script_host/page_runner.h"

namespace quarnix::tools {

// "" and *run on success; otherwise the usage error to show. The time limit is left alone.
std::string ParseAspCommand(const std::vector<std::string>& arguments,
                            script_host::PageRun* run);

inline constexpr char kAspUsage[] =
    "usage: quarnix-asp PAGE [--query TEXT] [--form TEXT] [--root FOLDER]\n"
    "       quarnix-asp --help | --version\n"
    "Runs the .asp page and writes its response body to standard output. --query and --form\n"
    "are url-encoded (a=1&b=2); --root is the site's root folder (default: the page's folder).\n"
    "The page's time limit is QUARNIX_SCRIPT_TIMEOUT seconds (default 30).\n";

}  // namespace quarnix::tools
