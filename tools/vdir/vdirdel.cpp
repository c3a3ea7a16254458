// vdirdel NAME: the web server no longer serves the URL folder /NAME.
#include "tools/vdir/virtual_directories.h"

int main(int argc, char** argv) {
  return quarnix::tools::RunVirtualDirectoryCommand(false, argc, argv);
}
