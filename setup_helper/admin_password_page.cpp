/*
 * Setup wizard page that collects the administrator password twice and checks it when Next is
 * pressed. BindText links both edit boxes to members. OnNext copies the password into result_ only
 * after every check passes. OnOpenPage empties result_, so leaving the page any way other than
 * Next yields "".
 */
#include "setup_helper/admin_password_page.h"

#include "setup_helper/setup_resources.h"
#include "shared/secret_cipher.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

}  // namespace

AdminPasswordPage::AdminPasswordPage()
    : WizardPage(FrameKind::kPasswordPage, kPasswordBanner, true,
                 {{kNoId, ControlKind::kStatic,
                   "Please enter Quarnix administrator password. Click Next to continue.",
                   {17, 40, 226, 8}},
                  {kNoId, ControlKind::kStatic, "Password", {17, 85, 32, 8}},
                  {kPasswordEdit, ControlKind::kPasswordEdit, "", {89, 83, 71, 12}},
                  {kNoId, ControlKind::kStatic, "Confirm Password", {17, 108, 57, 8}},
                  {kConfirmEdit, ControlKind::kPasswordEdit, "", {89, 106, 71, 12}}}) {
  // The bound strings hold what was typed when OnNext reads them.
  BindText(kPasswordEdit, &password_);
  BindText(kConfirmEdit, &confirmation_);
}

// Clearing on each open means that reopening the page and then cancelling yields "", not an
// earlier password.
void AdminPasswordPage::OnOpenPage() { result_.clear(); }

bool AdminPasswordPage::OnNext() {
  // The checks run in order and stop at the first failure: too short, then too long for the
  // cipher, then mismatch. Severe shows the message and names the field tied to it. A mismatch
  // names the confirmation box.
  if (password_.size() < shared::kAdminPasswordMinLength) {
    Severe(kPasswordTooShort, kPasswordEdit);
    return false;
  }
  // Stored encrypted: a password the cipher cannot take would stop setup after this page.
  if (password_.size() > shared::kSecretMaxLength) {
    Severe(shared::kSecretTooLongMessage, kPasswordEdit);
    return false;
  }
  if (password_ != confirmation_) {
    Severe(kPasswordMismatch, kConfirmEdit);
    return false;
  }
  result_ = password_;
  return true;
}

}  // namespace quarnix::setup
