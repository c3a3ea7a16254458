/*
 * Converts between the stored host log field list, such as "0,3,9", and the ten flags the host log
 * page binds to its check boxes. Parsing splits on commas, trims each item, reads its leading
 * number the way atoi does and ticks fields 0 to 9. Formatting writes the ticked numbers back in
 * ascending order, so the order and any duplicates in the stored text are not kept.
 */
#include "setup_helper/mail_pages/host_log_fields.h"

#include "platform/text/text.h"

namespace quarnix::setup {
namespace {

// The number C's atoi reads: a sign and the digits that follow it; 0 when there are none.
long LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once the value reaches 10, further digits are not added, so it never exceeds 99 and cannot
    // overflow; "1234" stops at 12, which is still out of range.
    if (value < kHostLogFieldCount) value = value * 10 + (text[i] - '0');  // beyond 9 is ignored
  }
  return negative ? -value : value;
}

}  // namespace

HostLogFieldFlags ParseHostLoggingFields(std::string_view list) {
  HostLogFieldFlags flags{};
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = platform::TrimView(list.substr(0, comma));
    if (!item.empty()) {
      const long number = LeadingNumber(item);
      // Negative numbers and numbers of 10 or more tick nothing; "-1" reads as -1.
      if (number >= 0 && number < kHostLogFieldCount) flags[number] = 1;
    }
    if (comma == std::string_view::npos) break;
    // After the last comma the loop runs once more on the rest; an empty rest is skipped by the
    // empty check.
    list.remove_prefix(comma + 1);
  }
  return flags;
}

std::string FormatHostLoggingFields(const HostLogFieldFlags& flags) {
  std::string list;
  for (int field = 0; field < kHostLogFieldCount; ++field) {
    if (flags[field] == 0) continue;
    if (!list.empty()) list += ",";
    list += std::to_string(field);
  }
  return list;
}

}  // namespace quarnix::setup
