// Whether a program's standard output is a terminal, so that a command-line program draws a
// progress bar in place there and writes plain lines anywhere else.
#pragma once

namespace quarnix::platform {

bool StandardOutputIsTerminal();

}  // namespace quarnix::platform
