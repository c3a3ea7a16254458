// quarnix-asp: runs one .asp page and writes its response body to standard output.
// Exit status: 0 when the page ran to its end (or to Response.End), 1 when it could not be
// compiled or raised an uncaught error ("PAGE:LINE: text" on standard error), 2 for a usage
// error.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "script_host/page_runner.h"
#include "tools/quarnix-asp/command_line.h"

namespace {

// The body goes to standard output as it is written; the head has no place there.
class StandardOutputSink : public quarnix::script_host::ResponseSink {
 public:
  void BeginBody(const quarnix::script_host::ResponseHead&) override {}
  void WriteBody(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
};

constexpr quarnix::platform::ProgramUsage kProgram{"quarnix-asp", quarnix::tools::kAspUsage};

int Usage(const std::string& message) {
  return quarnix::platform::ReportUsageError(kProgram, message, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const auto answered = quarnix::platform::AnswerHelpOrVersion(kProgram, arguments, std::cout)) {
    return *answered;
  }
  quarnix::script_host::PageRun run;
  const std::string usage_error = quarnix::tools::ParseAspCommand(arguments, &run);
  if (!usage_error.empty()) return Usage(usage_error);
  std::string timeout_error;
  if (!quarnix::script_host::ReadScriptTimeout(&run.time_limit, &timeout_error)) {
    return Usage(timeout_error);
  }
  StandardOutputSink sink;
  const quarnix::script_host::PageResult result = quarnix::script_host::RunPage(run, sink);
  std::fflush(stdout);
  quarnix::script_host::AwaitComponentsBeforeExit();
  if (result.completed) return 0;
  std::cerr << result.error << "\n";
  return 1;
}
