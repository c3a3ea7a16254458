// What runsv(8) records about one supervised service in supervise/status: the daemontools
// layout of 18 bytes (TAI64N time of the last change of state, process id, paused flag, wanted
// direction) followed by runit's two bytes (TERM sent, state: down, run or finish).
#pragma once

#include <cstdint>
#include <string_view>

namespace quarnix::platform {

inline constexpr std::size_t kRunitStatusSize = 20;

struct RunitStatus {
  enum class State { kDown, kRun, kFinish };
  std::uint64_t changed_seconds = 0;      // TAI64 label of the last change of state
  std::uint32_t changed_nanoseconds = 0;  // and its fraction: the two identify one change
  std::uint32_t pid = 0;                  // 0 when no process runs
  bool paused = false;
  bool wanted_up = false;
  State state = State::kDown;

  bool Up() const { return pid != 0 && state == State::kRun; }
  bool SameChange(const RunitStatus& other) const {
    return changed_seconds == other.changed_seconds &&
           changed_nanoseconds == other.changed_nanoseconds;
  }
  // Milliseconds from the last change of state to `unix_milliseconds` (negative if the clock
  // went back): TAI64 labels count from 2^62, and runit's clock runs 10 s ahead of UTC.
  std::int64_t MillisecondsSinceChange(std::int64_t unix_milliseconds) const;
};

// Reads the status bytes; false when they are not a runit status record.
bool ParseRunitStatus(std::string_view bytes, RunitStatus* status);

}  // namespace quarnix::platform
