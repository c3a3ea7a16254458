/*
 * Returns the too-short message, then the too-long one, by byte length; an empty result means the
 * password passes.
 */
#include "shared/admin_password_rule.h"

namespace quarnix::shared {

std::string CheckAdminPassword(std::string_view password) {
  if (password.size() < kAdminPasswordMinLength) return kAdminPasswordTooShort;
  if (password.size() > kAdminPasswordMaxLength) return kAdminPasswordTooLong;
  return "";
}

}  // namespace quarnix::shared
