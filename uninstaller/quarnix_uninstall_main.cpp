/*
 * Runs the uninstall command with the arguments after the program name, the three standard streams
 * and whether standard output is a terminal, and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"
#include "uninstaller/uninstall_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quarnix::uninstaller::RunUninstallCommand(args, std::cin, std::cout, std::cerr,
                                                   quarnix::platform::StandardOutputIsTerminal());
}
