/*
 * Starts Xvfb with its standard output on a pipe and its error output discarded, then reads the
 * display number it reports through -displayfd and keeps it as ":N". The destructor sends SIGTERM
 * to the server and reaps it.
 */
#include "platform/testing/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarnix::testing {

VirtualDisplay::VirtualDisplay() {
  int ends[2];
  if (::pipe(ends) != 0) return;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // Xvfb writes the display number it chose to its standard output once it answers.
  ::posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24",
                        "-nolisten", "tcp", nullptr};
  if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    pid_ = -1;
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  char number[16] = {};
  // A failed spawn skips the read. Otherwise the read blocks until Xvfb writes its number or
  // exits, which closes the pipe.
  const ssize_t got = pid_ > 0 ? ::read(ends[0], number, sizeof number - 1) : -1;
  ::close(ends[0]);
  // Trailing non-digits such as the newline are dropped, so "99\n" becomes ":99". When nothing was
  // read, display_ stays empty.
  std::string digits(number, got > 0 ? static_cast<size_t>(got) : 0);
  while (!digits.empty() && (digits.back() < '0' || digits.back() > '9')) digits.pop_back();
  if (!digits.empty()) display_ = ":" + digits;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace quarnix::testing
