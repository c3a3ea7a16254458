// vdiradd NAME FOLDER: the web server serves the URL folder /NAME from FOLDER.
#include "tools/vdir/virtual_directories.h"

int main(int argc, char** argv) { return quarnix::tools::RunVirtualDirectoryCommand(true, argc, argv); }
