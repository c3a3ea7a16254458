// The administrator password of the administration pages: value LoginPassword under the vendor
// key, a REG_BINARY holding the password encrypted with AdminPasswordKey. Each returns "" on
// success or the failure's text; no text ever holds a password.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::admin {

// Whether `password` equals the stored one, byte for byte.
std::string LoginWork(std::string_view password);
// Replaces the stored password when `old_password` equals it.
std::string ChangePasswordWork(std::string_view old_password, std::string_view new_password);
// Replaces the stored password without asking for the old one. Both refuse a new password the
// setup page would refuse (CheckAdminPassword): an empty one would lock the administrator out.
std::string ChangePasswordExWork(std::string_view new_password);

}  // namespace quarnix::admin
