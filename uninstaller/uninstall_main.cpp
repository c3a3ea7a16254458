// Uninstall: the uninstall wizard. It takes no arguments but --help and --version: it shows
// the choice page and ends when that page closes.
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/ui/view/fltk_page_runner.h"
#include "uninstaller/choice_page.h"

int main(int argc, char** argv) {
  using namespace quarnix;
  constexpr platform::ProgramUsage kProgram{
      "Uninstall",
      "usage: Uninstall\n"
      "       Uninstall --help | --version\n"
      "The uninstall wizard, on the display; quarnix-uninstall does the same on a terminal.\n"};
  // The program name in argv[0] is skipped, so an empty vector means no arguments were given.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // A set result means the arguments were answered as a help or version request, and its value
  // becomes the exit code.
  if (const auto answered = platform::AnswerHelpOrVersion(kProgram, arguments, std::cout)) {
    return *answered;
  }
  if (!arguments.empty()) {
    // Only the first extra argument is reported, worded as an option or a plain argument depending
    // on how it looks.
    const char* what = platform::LooksLikeOption(arguments[0]) ? "unknown option " : "unknown argument ";
    return platform::ReportUsageError(kProgram, what + arguments[0], std::cerr);
  }
  if (!quarnix::platform::ui::DisplayAvailable()) {
    std::cerr << "Uninstall needs a display; quarnix-uninstall does the same on a terminal.\n";
    return 1;
  }
  quarnix::platform::ui::FltkPageRunner runner;
  quarnix::uninstaller::ChoicePage choice;
  // Blocks until the choice page closes; the exit code is 0 whatever the page ended with.
  runner.RunModal(choice);
  return 0;
}
