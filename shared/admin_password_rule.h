// The rule every writer of the administrator password applies (the setup page, the
// administration pages and the component behind them): at least 4 bytes, so that an empty
// value, which does not read back, never locks the administrator out, and at most what the
// stored form holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/secret_cipher.h"

namespace quarnix::shared {

inline constexpr std::size_t kAdminPasswordMinLength = 4;
inline constexpr std::size_t kAdminPasswordMaxLength = kSecretMaxLength;
inline constexpr const char* kAdminPasswordTooShort =
    "Password's length must be greater or equal to 4 characters";
inline constexpr const char* kAdminPasswordTooLong =
    "Password's length must be less or equal to 255 characters";

// "" when the password may be stored, otherwise the reason. Lengths are in bytes.
std::string CheckAdminPassword(std::string_view password);

}  // namespace quarnix::shared
