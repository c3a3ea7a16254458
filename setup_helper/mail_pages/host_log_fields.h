// HostLoggingFields: the numbers (0 to 9) of the fields the mail service writes into its host
// log, separated by ",".
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quarnix::setup {

inline constexpr int kHostLogFieldCount = 10;
using HostLogFieldFlags = std::array<int, kHostLogFieldCount>;

// Each item trimmed and read as a number (an item that is not one counts as 0); numbers 0 to
// 9 tick their field, others are ignored. Empty items are no items: the empty list, which is
// stored when no field is ticked, ticks nothing.
HostLogFieldFlags ParseHostLoggingFields(std::string_view list);

// The ticked fields' numbers in ascending order separated by ","; "" when none is ticked.
std::string FormatHostLoggingFields(const HostLogFieldFlags& flags);

}  // namespace quarnix::setup
