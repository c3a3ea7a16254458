// quarnix-setup: installs the suite from the installation folder it lies in.
//   quarnix-setup [--answers FILE]      the wizard's pages on the display; FILE may give what
//                                       the pages do not ask
//   quarnix-setup --unattended FILE     every answer from FILE, no pages; the password from the
//                                       file AdminPasswordFile names, else standard input
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/process/program_path.h"
#include "platform/ui/view/display.h"
#include "tools/quarnix-setup/installer.h"

namespace {

int Usage() {
  std::cerr << "usage: quarnix-setup [--answers FILE]\n"
               "       quarnix-setup --unattended FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quarnix::tools;
  SetupContext context;
  context.mode = SetupMode::kWizard;
  std::string answer_file;
  if (argc == 3 && std::string(argv[1]) == "--unattended") {
    context.mode = SetupMode::kUnattended;
    answer_file = argv[2];
  } else if (argc == 3 && std::string(argv[1]) == "--answers") {
    answer_file = argv[2];
  } else if (argc != 1) {
    return Usage();
  }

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
  if (const std::string message = LoadSetupLibrary(
          context.answers.installation_path + "/setup/Quarnix.so", &context.library);
      !message.empty()) {
    std::cerr << "quarnix-setup: " << message << "\n";
    return 1;
  }
  context.read_password = [] {
    std::string line;
    std::getline(std::cin, line);
    return line;
  };
  context.report = [](const std::string& line) { std::cout << line << "\n"; };
  if (const std::string message = RunInstallation(context); !message.empty()) {
    std::cerr << "quarnix-setup: " << message << "\n";
    return 1;
  }
  std::cout << "Quarnix is installed in " << context.answers.installation_path << ".\n";
  return 0;
}
