// quarnix-web: the embedded web server. Serves an installation's sites and virtual
// directories through the page server until SIGINT or SIGTERM. Exit status 0 after a stop,
// 1 when it cannot listen or cannot give up root, 2 for a usage error; --help and --version
// answer and exit 0.
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "page_server/page_server.h"
#include "platform/account/account.h"
#include "platform/command_line/command_line.h"
#include "platform/http_server/http_listener.h"
#include "platform/process/program_path.h"
#include "script_host/page_runner.h"
#include "tools/quarnix-web/command_line.h"

namespace {

constexpr quarnix::platform::ProgramUsage kProgram{"quarnix-web", quarnix::tools::kWebUsage};

int Usage(const std::string& message) {
  return quarnix::platform::ReportUsageError(kProgram, message, std::cerr);
}

int Fail(const std::string& message) {
  std::cerr << "quarnix-web: " << message << "\n";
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
  const std::string usage_error = tools::ParseWebCommand(arguments, &command);
  if (command.help) {
    std::cout << quarnix::tools::kWebUsage;
    return platform::kExitSuccess;
  }
  if (!usage_error.empty()) return Usage(usage_error);
  std::string timeout_error;
  if (!script_host::ReadScriptTimeout(&command.server.script_time_limit, &timeout_error)) {
    return Usage(timeout_error);
  }
  if (command.server.installation_folder.empty()) {
    command.server.installation_folder = platform::InstallationFolderOfProgram();
  }

  std::mutex log_mutex;
  page_server::PageServer server(command.server, [&log_mutex](const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::cerr << "quarnix-web: " << line << std::endl;
  });
  platform::HttpListener listener(command.listener, [&server](const platform::HttpRequest& request) {
    return server.Serve(request);
  });
  if (const std::string error = listener.Bind(); !error.empty()) return Fail(error);
  // A privileged port is taken as root; pages never run as root.
  if (const std::string error = platform::LeaveRootForUser(command.user); !error.empty()) {
    return Fail(error);
  }
  std::cout << "quarnix-web: serving " << command.server.installation_folder << " on http://"
            << tools::ListenAddressText(command.listener.address, listener.port()) << "/"
            << std::endl;
  listener.RunUntilSignalled([&command] { script_host::StopAllPages(command.stop_grace); });
  script_host::AwaitComponentsBeforeExit();
  return platform::kExitSuccess;
}
