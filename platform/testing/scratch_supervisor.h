// A real runit supervision tree on a scratch folder for tests of service control: a definitions
// folder and a supervised-services folder, fixture services in them, and one runsvdir started
// on the supervised folder. Stopping it (at the latest when the object goes) hangs runsvdir up,
// which stops every runsv and their services, and waits until all of them have gone.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/testing/temp_folder.h"

namespace quarnix::testing {

// Run scripts of the usual fixtures.
inline constexpr std::string_view kRunsUntilStopped = "#!/bin/sh\nexec sleep 100000\n";
inline constexpr std::string_view kExitsAtOnce = "#!/bin/sh\nexit 0\n";

class ScratchSupervisor {
 public:
  ScratchSupervisor();
  ~ScratchSupervisor();
  ScratchSupervisor(const ScratchSupervisor&) = delete;
  ScratchSupervisor& operator=(const ScratchSupervisor&) = delete;

  const std::string& definitions() const { return definitions_; }
  const std::string& supervised() const { return supervised_; }

  // Defines service `name` with its run script; `linked` puts it under supervision, `down`
  // makes runsv leave it down when it starts. Returns the service folder.
  std::string AddService(std::string_view name, std::string_view run_script, bool linked,
                         bool down);
  // Writes an executable program `file` into the service folder (a `check`, a `finish`).
  void AddProgram(std::string_view name, std::string_view file, std::string_view script);

  // runsv's human-readable status of the service ("run", "down, paused", ...), "" if none.
  std::string ReadStat(std::string_view name) const;

  // Starts runsvdir and waits (up to `bound`) until every linked service has its runsv.
  void Start(std::chrono::milliseconds bound = std::chrono::seconds(20));
  void Stop();

 private:
  TempFolder folder_;
  std::string definitions_;
  std::string supervised_;
  int runsvdir_ = -1;
};

}  // namespace quarnix::testing
