// RunProgram: runs a program of the suite to its end and gives its exit status, for callers
// that must know whether it succeeded (the installer running regsvr32 and vdiradd). Standard
// input is /dev/null; standard output and standard error are collected together.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// The command line is split by the Windows rules (platform/process/command_line.h). Returns
// the Windows error code of a start that failed (0 when it started); *exit_status is the
// program's exit status, or -1 when it did not start or did not exit normally.
int RunProgram(std::string_view command_line, std::string* output, int* exit_status);

}  // namespace quarnix::platform
