// An X server of its own for a test (Xvfb on a free display number, without TCP), stopped when
// the object goes. display() is "" when Xvfb could not be started.
#pragma once

#include <sys/types.h>

#include <string>

namespace quarnix::testing {

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace quarnix::testing
