// What a QuarnixBox object keeps between calls. Nothing resets these fields: an argument that
// arrives as a null text leaves its field as the previous call left it, so a page may name a
// branch, a file or a section once and reuse it.
#pragma once

#include <cstdint>
#include <string>

namespace quarnix::admin {

// The value kind of the registry methods, and in the same field GetSMTP's server selector.
inline constexpr int kKindString = 0;
inline constexpr int kKindDword = 1;
inline constexpr int kKindBinary = 2;
inline constexpr int kKindInvalid = -1;
inline constexpr int kSelectFirst = 0;
inline constexpr int kSelectSecond = 1;
inline constexpr int kSelectOthers = 2;

// The service action field: 1 Start, 2 Stop, 3 Pause, 4 Continue, 5 Automatic, 6 Manual,
// 7 Disabled.
inline constexpr int kActionInvalid = -1;

struct BoxState {
  std::int16_t is_error = 0;  // 1 after a failed call, 0 after a successful one
  std::string error_reason;   // the last failure's text; kept across later successes
  std::string section, key, value;  // policy and installation files
  std::string branch;               // a full registry path
  int value_kind = kKindString;
  std::string entry;           // a registry value name
  std::string registry_value;  // the text SetRegVal and SetRegValEx write
  std::string file_name;       // after a passed argument check, the resolved full path
  std::string service_name;
  int service_action = kActionInvalid;
};

inline constexpr const char* kInvalidValue = "Invalid value, or property not set";

}  // namespace quarnix::admin
