// AdminPasswordPage (dialog 2000): the administrator password and its confirmation. Next
// accepts a password of 4 bytes up to the secret cipher's limit typed the same twice (compared
// byte for byte) and makes it the result; Cancel and the close box leave the result "".
#pragma once

#include <string>

#include "setup_helper/wizard_page.h"
#include "shared/admin_password_rule.h"

namespace quarnix::setup {

inline constexpr int kPasswordEdit = 1005;
inline constexpr int kConfirmEdit = 1006;
inline constexpr const char* kPasswordTooShort = shared::kAdminPasswordTooShort;
inline constexpr const char* kPasswordMismatch = "Confirm password mismatch";

class AdminPasswordPage : public WizardPage {
 public:
  AdminPasswordPage();
  const std::string& password() const { return result_; }

 protected:
  void OnOpenPage() override;
  bool OnNext() override;

 private:
  std::string password_;
  std::string confirmation_;
  std::string result_;
};

}  // namespace quarnix::setup
