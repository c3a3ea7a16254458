/*
 * Passes the arguments after the program name to RunRegsvr32, prints the text it collects, and
 * exits with its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/regsvr32/regsvr32_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  const int status = quarnix::tools::RunRegsvr32(args, &out, &err);
  // Nothing is printed until RunRegsvr32 returns; then the output text goes to stdout, followed by
  // the error text to stderr.
  std::cout << out;
  std::cerr << err;
  return status;
}
