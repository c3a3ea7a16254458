/*
 * Hands the arguments after the program name to RunRegCommand and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/quarnix-reg/reg_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quarnix::reg::RunRegCommand(args, std::cout, std::cerr);
}
