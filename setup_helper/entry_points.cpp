/*
 * Implements the setup helper's page flows and small services. Each function either runs its pages
 * through the PageRunner it is given or calls one platform or shared service, turning a failure
 * code into error text or a fallback value. Registration joins the examples index and the default
 * policy, in that order.
 */
#include "setup_helper/entry_points.h"

#include "platform/account/account.h"
#include "platform/shell/shell_execute.h"
#include "setup_helper/admin_password_page.h"
#include "setup_helper/advanced_setup_page.h"
#include "setup_helper/default_policy.h"
#include "setup_helper/examples_index.h"
#include "setup_helper/virtual_directory_page.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {

using platform::ui::PageResult;

int RunAdminPassword(platform::ui::PageRunner& runner, std::string* password) {
  AdminPasswordPage page;
  // Back is disabled on this page; only a page left with Next (kOk) hands its password over.
  page.back_flag = 0;
  const bool next = runner.RunModal(page) == PageResult::kOk;
  *password = next ? page.password() : "";
  return next ? 1 : 0;
}

int RunAdvancedSettings(platform::ui::PageRunner& runner, int back_enabled,
                        AdvancedSettings* settings) {
  int preselected = 0;
  for (;;) {
    // Reset on every pass, so choosing "No" after returning to the choice page leaves 0 even after
    // an earlier "Yes, Please".
    settings->admin_pages_wanted = 0;
    AdvancedSetupPage choice_page;
    choice_page.back_flag = back_enabled;
    // Choice 1 is "Yes, Please"; after Back from the names page the choice page reopens with it
    // preselected.
    choice_page.choice = preselected;
    // A page that ended without Next (no answer at all) counts as Back: nothing is chosen.
    if (runner.RunModal(choice_page) != PageResult::kOk || choice_page.back_flag == 1) return 1;
    // Any choice other than 1 ends the flow with nothing named.
    if (choice_page.choice != 1) return 0;
    settings->admin_pages_wanted = 1;
    VirtualDirectoryPage names_page;
    // Back is always enabled on the names page; using it loops to the choice page instead of
    // returning.
    names_page.back_flag = 1;
    if (runner.RunModal(names_page) != PageResult::kOk) return 1;
    if (names_page.back_flag == 1) {
      preselected = 1;
      continue;
    }
    settings->named = true;
    settings->examples_folder = names_page.examples_result;
    settings->admin_folder = names_page.admin_result;
    return 0;
  }
}

std::string CurrentAccount(std::string* name) {
  std::string found;
  const int code = platform::GetUserName(&found);
  // name is written only on success, so a failed lookup leaves the caller's value in place.
  if (code != 0) return shared::SystemHelpers::ErrorText(code);
  *name = found;
  return "";
}

std::string SystemName() {
  std::string name;
  // An empty name is treated like an unreadable one.
  if (platform::GetComputerName(&name) != 0 || name.empty()) return "localhost";
  return name;
}

std::string LaunchTarget(std::string_view target) {
  const int code = platform::ShellExecuteOpen(target);
  // Results above 32 are successes; anything else becomes the error text of that code.
  return code > 32 ? "" : shared::SystemHelpers::ErrorText(code);
}

std::string StoreAdminPassword(std::string_view password) {
  std::string value(password);
  // Encrypts in place; if that fails, nothing is written to the store and the cipher's text is
  // returned.
  if (std::string result = shared::SecretCipher::Encrypt(shared::SecretProfile::AdminPasswordKey,
                                                         &value);
      !result.empty()) {
    return result;
  }
  return shared::RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey,
                                            shared::kLoginPassword, value);
}

std::string RegisterComponent(std::string_view installation_folder, std::string_view component) {
  // Failures writing the examples row are ignored; only the policy's result reaches the caller.
  AddExampleRow(installation_folder, component);
  return WriteDefaultPolicy(installation_folder, component);
}

}  // namespace quarnix::setup
