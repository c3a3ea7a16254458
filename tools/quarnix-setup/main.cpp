// quarnix-setup: installs the suite from the installation folder it lies in.
//   quarnix-setup [--answers FILE]      the wizard's pages on the display; FILE may give what
//                                       the pages do not ask
//   quarnix-setup --unattended FILE     every answer from FILE, no pages; the password from the
//                                       file AdminPasswordFile names, else standard input
// Exit status: 0 installed, 1 not installed (the reason on standard error), 2 a usage error.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/process/program_path.h"
#include "platform/ui/view/display.h"
#include "tools/quarnix-setup/installer.h"

namespace {

// The program's name and usage text, used by --help and by every usage error.
constexpr quarnix::platform::ProgramUsage kProgram{
    "quarnix-setup",
    "usage: quarnix-setup [--answers FILE]\n"
    "       quarnix-setup --unattended FILE\n"
    "       quarnix-setup --help | --version\n"
    "Installs the suite from the installation folder the program lies in. Without\n"
    "--unattended, the wizard's pages ask on the display; FILE may give what they do not ask.\n"
    "With --unattended, every answer comes from FILE and no page is shown; the administrator's\n"
    "password comes from the file AdminPasswordFile names, else from standard input.\n"};

}  // namespace

int main(int argc, char** argv) {
  using namespace quarnix::tools;
  SetupContext context;
  // The wizard is the default; only --unattended switches to unattended mode.
  context.mode = SetupMode::kWizard;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // --help and --version are answered before any option is parsed, with the status the helper
  // returns.
  if (const auto answered =
          quarnix::platform::AnswerHelpOrVersion(kProgram, arguments, std::cout)) {
    return *answered;
  }
  std::string answer_file;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& option = arguments[at];
    // Only --unattended and --answers are accepted; anything else is a usage error, exit status 2,
    // worded as an option when it looks like one.
    if (option != "--unattended" && option != "--answers") {
      return quarnix::platform::ReportUsageError(
          kProgram, (quarnix::platform::LooksLikeOption(option) ? "unknown option "
                                                                 : "unknown argument ") + option,
          std::cerr);
    }
    // A file already taken means an earlier option was given, since an empty value returns below.
    if (!answer_file.empty()) {
      return quarnix::platform::ReportUsageError(
          kProgram, "only one of --answers and --unattended can be given", std::cerr);
    }
    // Takes the value after the option into answer_file and, through &at, steps past it, so the
    // loop does not read the file name as an option.
    if (std::string fault = quarnix::platform::TakeOptionValue(arguments, &at, &answer_file);
        !fault.empty()) {
      return quarnix::platform::ReportUsageError(kProgram, fault, std::cerr);
    }
    if (answer_file.empty()) {
      return quarnix::platform::ReportUsageError(kProgram, option + " needs a file", std::cerr);
    }
    if (option == "--unattended") context.mode = SetupMode::kUnattended;
  }

  // The program's own folder is set first, so an InstallationPath in the answer file read next can
  // replace it.
  context.answers.installation_path = quarnix::platform::InstallationFolderOfProgram();
  if (!answer_file.empty()) {
    const std::string message = ReadAnswerFile(
        answer_file, context.mode == SetupMode::kUnattended ? AnswerUse::kUnattended
                                                            : AnswerUse::kWizard,
        &context.answers);
    if (!message.empty()) {
      std::cerr << "quarnix-setup: " << message << "\n";
      return 1;
    }
  }
  // A page without a display answers as if cancelled; say what is missing instead.
  if (context.mode == SetupMode::kWizard && !quarnix::platform::ui::DisplayAvailable()) {
    // DISPLAY set but not answering gets its own message, quoting the value.
    if (quarnix::platform::ui::DisplayNamed()) {
      std::cerr << "quarnix-setup: the display \"" << std::getenv("DISPLAY")
                << "\" does not answer; the wizard needs a display. Without one, install with "
                   "--unattended FILE\n";
    } else {
      std::cerr << "quarnix-setup: the wizard needs a display; without one, install with "
                   "--unattended FILE\n";
    }
    return 1;
  }
  // The setup library is loaded from the final installation path; failing to load it ends the run
  // with status 1 before any installation step.
  if (const std::string message = LoadSetupLibrary(
          context.answers.installation_path + "/setup/Quarnix.so", &context.library);
      !message.empty()) {
    std::cerr << "quarnix-setup: " << message << "\n";
    return 1;
  }
  // One line from standard input, without its newline: piped "typed pass" and a newline give
  // "typed pass".
  context.read_password = [] {
    std::string line;
    std::getline(std::cin, line);
    return line;
  };
  context.report = [](const std::string& line) { std::cout << line << "\n"; };
  // A failed step's message ends the program with status 1.
  if (const std::string message = RunInstallation(context); !message.empty()) {
    std::cerr << "quarnix-setup: " << message << "\n";
    return 1;
  }
  // Printed only after every step succeeded; the tests look for this line.
  std::cout << "Quarnix is installed in " << context.answers.installation_path << ".\n";
  return 0;
}
