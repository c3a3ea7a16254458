// The administrator password of the administration pages: value LoginPassword under the vendor
// key, a REG_BINARY holding the password encrypted with AdminPasswordKey. Each returns "" on
// success or the failure's text; no text ever holds a password.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admin_component/login_throttle.h"

namespace quarnix::admin {

// Whether `password` equals the stored one, byte for byte.
std::string LoginWork(std::string_view password);
// LoginWork for the client of the page running now, at `now` (seconds since the epoch). A page
// a web server runs (its REMOTE_ADDR set) passes the login throttle first
// (admin_component/login_throttle.h); its wrong password is counted and logged, with the
// client's address, on standard error: the server's log. A page run from the command line is
// not throttled: who runs it reads the registry as well.
std::string ClientLoginWork(std::string_view password, std::int64_t now,
                            const LoginThrottleSettings& settings);
// Replaces the stored password when `old_password` equals it.
std::string ChangePasswordWork(std::string_view old_password, std::string_view new_password);
// ChangePasswordWork for the client of the page running now, throttled and logged as
// ClientLoginWork: the old password is a password guess as well.
std::string ClientChangePasswordWork(std::string_view old_password, std::string_view new_password,
                                     std::int64_t now, const LoginThrottleSettings& settings);
// Replaces the stored password without asking for the old one. Both refuse a new password the
// setup page would refuse (CheckAdminPassword): an empty one would lock the administrator out.
std::string ChangePasswordExWork(std::string_view new_password);

}  // namespace quarnix::admin
