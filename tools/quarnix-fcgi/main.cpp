// quarnix-fcgi: the FastCGI responder for a web server in front (nginx, Apache's
// mod_proxy_fcgi). Serves an installation's sites and virtual directories through the page
// server until SIGINT or SIGTERM. Takes quarnix-web's options; --listen names the FastCGI
// socket: a Unix socket by default (tools/quarnix-web/command_line.h), TCP when given
// ADDRESS:PORT. Exit status 0 after a stop, 1 when it cannot listen or cannot give up root, 2 for a
// usage error; --help and --version answer and exit 0.
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "page_server/page_server.h"
#include "platform/account/account.h"
#include "platform/command_line/command_line.h"
#include "platform/fastcgi/fastcgi_responder.h"
#include "platform/process/program_path.h"
#include "script_host/page_runner.h"
#include "tools/quarnix-web/command_line.h"

namespace {

// Its own synopsis, then quarnix-web's usage, whose options it takes.
const std::string kUsage = std::string(
    "usage: quarnix-fcgi [--listen PATH|ADDRESS:PORT] [--socket-group NAME] [OPTION]...\n"
    "       quarnix-fcgi --help | --version\n"
    "quarnix-fcgi takes the options of quarnix-web; --listen is the FastCGI socket (see the\n"
    "last lines).\n") + quarnix::tools::kWebUsage;
const quarnix::platform::ProgramUsage kProgram{"quarnix-fcgi", kUsage};

int Fail(const std::string& message) {
  std::cerr << "quarnix-fcgi: " << message << "\n";
  return quarnix::platform::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quarnix;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const auto answered = platform::AnswerHelpOrVersion(kProgram, arguments, std::cout)) {
    return *answered;
  }
  tools::WebCommand command;
  std::string usage_error = tools::ParseWebCommand(arguments, &command, tools::FrontEnd::kFastCgi);
  if (command.help) {
    std::cout << kUsage;
    return platform::kExitSuccess;
  }
  if (usage_error.empty()) {
    script_host::ReadScriptTimeout(&command.server.script_time_limit, &usage_error);
  }
  if (!usage_error.empty()) return platform::ReportUsageError(kProgram, usage_error, std::cerr);
  if (command.server.installation_folder.empty()) {
    command.server.installation_folder = platform::InstallationFolderOfProgram();
  }
  std::mutex log_mutex;
  page_server::PageServer server(command.server, [&log_mutex](const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::cerr << "quarnix-fcgi: " << line << std::endl;
  });
  platform::FastCgiResponder responder(
      command.listener,
      [&server](const platform::HttpRequest& request) { return server.Serve(request); });
  if (const std::string error = responder.Bind(); !error.empty()) return Fail(error);
  const bool unix_socket = command.listener.address[0] == '/';
  const std::string address =
      unix_socket ? command.listener.address
                  : tools::ListenAddressText(command.listener.address, responder.port());
  if (const std::string error = platform::LeaveRootForUser(command.user); !error.empty()) {
    return Fail(error);
  }
  std::cout << "quarnix-fcgi: serving " << command.server.installation_folder
            << " to FastCGI clients at " << address << std::endl;
  responder.RunUntilSignalled([&command] { script_host::StopAllPages(command.stop_grace); });
  script_host::AwaitComponentsBeforeExit();
  return platform::kExitSuccess;
}
