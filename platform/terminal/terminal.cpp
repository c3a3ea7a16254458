/*
 * Reports whether standard output is a terminal, by isatty.
 */
#include "platform/terminal/terminal.h"

#include <unistd.h>

namespace quarnix::platform {

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace quarnix::platform
