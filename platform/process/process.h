// The CreateProcess-with-pipes runner: starts a command line (no shell) and collects what the
// child writes to its standard output and standard error, through one pipe, until every
// writer of that pipe (the child and whatever it started) has closed it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quarnix::platform {

struct ProcessOutcome {
  int code = 0;             // Windows error code of the failed call, 0 when all went well
  const char* failed_call;  // the Windows name of that call: "CreatePipe", "CreateProcess", ...
};

// Runs `command_line` (split by platform/process/command_line.h, the program looked up in PATH)
// and passes each chunk read from the child, at most 256 bytes, to `on_output`. The child's
// standard input is an empty pipe closed at once: our programs have no console whose input
// could be forwarded, so a child that reads input sees its end instead of waiting forever.
// Returns when the output has ended, without waiting for the child itself (it is reaped
// whenever it ends). Output that stays silent for QUARNIX_COMMAND_QUIET_SECONDS (default 30)
// counts as ended, so a child or grandchild that keeps the pipe open and hangs cannot hold the
// caller forever.
ProcessOutcome RunProcess(std::string_view command_line,
                          const std::function<void(std::string_view chunk)>& on_output);

}  // namespace quarnix::platform
