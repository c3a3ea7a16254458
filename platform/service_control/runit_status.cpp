/*
 * Decodes runsv's 20-byte status record and measures how long ago its last change of state was.
 * ParseRunitStatus checks the length, the state byte and the range of the TAI64 label before
 * writing anything, so *status is untouched when it refuses. MillisecondsSinceChange relies on
 * that check, subtracting the TAI64 base and runit's 10 s lead from a label known to lie past the
 * base.
 */
#include "platform/service_control/runit_status.h"

namespace quarnix::platform {
namespace {

constexpr std::uint64_t kTai64Epoch = std::uint64_t{1} << 62;
constexpr std::int64_t kRunitClockOffset = 10;
// 2^40 seconds past the epoch: the largest offset accepted as a real label.
constexpr std::uint64_t kLatestLabel = std::uint64_t{1} << 40;

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

std::uint32_t LittleEndian32(std::string_view bytes) {
  std::uint32_t value = 0;
  // Reads from the last byte down, so bytes 01 02 00 00 give 0x0201.
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

std::int64_t RunitStatus::MillisecondsSinceChange(std::int64_t unix_milliseconds) const {
  // A label of 2^62 + 10 + 100 gives 100 Unix seconds.
  const std::int64_t seconds =
      static_cast<std::int64_t>(changed_seconds - kTai64Epoch) - kRunitClockOffset;
  return unix_milliseconds - (seconds * 1000 + changed_nanoseconds / 1000000);
}

bool ParseRunitStatus(std::string_view bytes, RunitStatus* status) {
  if (bytes.size() != kRunitStatusSize) return false;
  // Byte 18, the TERM flag, is not read.
  const unsigned char want = static_cast<unsigned char>(bytes[17]);
  const unsigned char state = static_cast<unsigned char>(bytes[19]);
  // Only 0, 1 and 2 map onto State.
  if (state > 2) return false;
  RunitStatus parsed;
  parsed.changed_seconds = BigEndian(bytes.substr(0, 8));
  // A label before 1970 or tens of thousands of years ahead is not runsv's.
  if (parsed.changed_seconds < kTai64Epoch || parsed.changed_seconds - kTai64Epoch > kLatestLabel) {
    return false;
  }
  parsed.changed_nanoseconds = static_cast<std::uint32_t>(BigEndian(bytes.substr(8, 4)));
  parsed.pid = LittleEndian32(bytes.substr(12, 4));
  parsed.paused = bytes[16] != 0;
  parsed.wanted_up = want == 'u';  // 'd', or the 'x' of a supervisor on its way out
  parsed.state = static_cast<RunitStatus::State>(state);
  *status = parsed;
  return true;
}

}  // namespace quarnix::platform
