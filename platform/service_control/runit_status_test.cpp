/*
 * Tests ParseRunitStatus and RunitStatus against records built byte by byte in runsv's layout.
 * Record writes the label and nanoseconds big-endian and the pid little-endian, and it always
 * leaves the TERM byte zero, so each case varies only the fields under test. The cases cover each
 * state and want byte. They also cover records of the wrong length, an out-of-range state and
 * labels out of range at either end. The last test checks the age arithmetic and what counts as
 * the same change.
 */
#include "platform/service_control/runit_status.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::platform {
namespace {

// A status record as runsv writes it: TAI64N label, pid (little-endian), paused, want, TERM
// flag, state.
std::string Record(std::uint64_t seconds, std::uint32_t nanoseconds, std::uint32_t pid,
                   char paused, char want, char state) {
  std::string bytes;
  // Most significant byte first: shift 56 writes the top byte.
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(seconds >> shift);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(nanoseconds >> shift);
  // Least significant byte first, the reverse of the label: 0x4b12 becomes 12 4b 00 00.
  for (int shift = 0; shift <= 24; shift += 8) bytes += static_cast<char>(pid >> shift);
  bytes += paused;
  bytes += want;
  bytes += '\0';
  bytes += state;
  return bytes;
}

// Removing 2^62 and runit's 10 s leaves 1'797'136'029 Unix seconds, the figure the age test builds
// on.
constexpr std::uint64_t kLabel = (std::uint64_t{1} << 62) + 10 + 1'797'136'029;

TEST(RunitStatusTest, ReadsTheRecordsRunsvWrites) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint32_t pid;
    bool paused;
    bool wanted_up;
    RunitStatus::State state;
    bool up;
  };
  const Case cases[] = {
      {"down, wanted down", Record(kLabel, 7, 0, 0, 'd', 0), 0, false, false, RunitStatus::State::kDown, false},
      {"down, wanted up", Record(kLabel, 7, 0, 0, 'u', 0), 0, false, true, RunitStatus::State::kDown, false},
      {"run", Record(kLabel, 7, 0x4b12, 0, 'u', 1), 0x4b12, false, true, RunitStatus::State::kRun, true},
      {"run, paused", Record(kLabel, 7, 0x4b12, 1, 'u', 1), 0x4b12, true, true, RunitStatus::State::kRun, true},
      {"run, want down", Record(kLabel, 7, 70000, 0, 'd', 1), 70000, false, false, RunitStatus::State::kRun, true},
      {"finish", Record(kLabel, 7, 12, 0, 'u', 2), 12, false, true, RunitStatus::State::kFinish, false},
      {"exiting", Record(kLabel, 7, 0, 0, 'x', 0), 0, false, false, RunitStatus::State::kDown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunitStatus status;
    ASSERT_TRUE(ParseRunitStatus(c.bytes, &status));
    EXPECT_EQ(status.pid, c.pid);
    EXPECT_EQ(status.paused, c.paused);
    EXPECT_EQ(status.wanted_up, c.wanted_up);
    EXPECT_EQ(status.state, c.state);
    // Up needs both a pid and kRun: "finish" has pid 12 but is not up, while "run, want down" is.
    EXPECT_EQ(status.Up(), c.up);
    EXPECT_EQ(status.changed_nanoseconds, 7u);
  }
}

TEST(RunitStatusTest, RefusesWhatIsNotARecord) {
  const std::string good = Record(kLabel, 0, 1, 0, 'u', 1);
  const std::string cases[] = {
      "",
      good.substr(0, 18),  // daemontools' shorter record
      good + "x",
      Record(kLabel, 0, 1, 0, 'u', 3),
      Record(5, 0, 1, 0, 'u', 1),                          // before 1970
      Record(~std::uint64_t{0}, 0, 1, 0, 'u', 1),          // far beyond any clock
  };
  for (const std::string& bytes : cases) {
    RunitStatus status;
    // Printing the size shows which refused record was accepted.
    EXPECT_FALSE(ParseRunitStatus(bytes, &status)) << bytes.size();
  }
}

TEST(RunitStatusTest, MeasuresTheAgeOfAChangeAgainstUtc) {
  RunitStatus status;
  ASSERT_TRUE(ParseRunitStatus(Record(kLabel, 250'000'000, 1, 0, 'u', 1), &status));
  // 1'797'136'029 s plus 250'000'000 ns is exactly this time, so the age is 0; 1'797'136'031'000
  // is 1750 ms later.
  EXPECT_EQ(status.MillisecondsSinceChange(1'797'136'029'250), 0);
  EXPECT_EQ(status.MillisecondsSinceChange(1'797'136'031'000), 1750);
  EXPECT_LT(status.MillisecondsSinceChange(1'797'136'000'000), 0);
  RunitStatus same;
  ASSERT_TRUE(ParseRunitStatus(Record(kLabel, 250'000'000, 0, 0, 'd', 0), &same));
  // SameChange looks only at the time, so pid, want and state may differ, while one nanosecond
  // apart does not match.
  EXPECT_TRUE(status.SameChange(same));
  ASSERT_TRUE(ParseRunitStatus(Record(kLabel, 250'000'001, 0, 0, 'd', 0), &same));
  EXPECT_FALSE(status.SameChange(same));
}

}  // namespace
}  // namespace quarnix::platform
