// What the setup helper's exports do, in C++: each is stateless and may be called any number
// of times in any order; what links them is the settings store and Admin.ini. The C exports
// of Quarnix.so (quarnix_exports.cpp) wrap these with the FLTK runner; the unattended
// installer and the tests call them with a ScriptedPageRunner.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/page_runner.h"

namespace quarnix::setup {

// Shows the administrator password page once (Back disabled). 1 and the confirmed password
// when the user left it with Next; 0 and "" otherwise.
int RunAdminPassword(platform::ui::PageRunner& runner, std::string* password);

struct AdvancedSettings {
  int admin_pages_wanted = 0;  // 1 only after "Yes, Please"
  bool named = false;          // the virtual directory page was left with Next
  std::string admin_folder;    // its names, either possibly empty
  std::string examples_folder;
};

// The advanced setup page, then, for "Yes, Please", the virtual directory page; Back there
// returns to the choice with "Yes, Please" preselected. Returns 1 when the user left the first
// page with Back, else 0.
int RunAdvancedSettings(platform::ui::PageRunner& runner, int back_enabled,
                        AdvancedSettings* settings);

// The name of the user setup runs as; "" on success, else the error text (name untouched).
std::string CurrentAccount(std::string* name);
// The computer's name, "localhost" when it cannot be read.
std::string SystemName();
// Opens a document, folder or web address; "" on success, else ErrorText of the failure code.
std::string LaunchTarget(std::string_view target);
// Stores the administrator password encrypted as LoginPassword; "" or the error text.
std::string StoreAdminPassword(std::string_view password);
// Registers one installed component with the policy: its examples row, then its default
// policy; the result is the policy writer's.
std::string RegisterComponent(std::string_view installation_folder, std::string_view component);

}  // namespace quarnix::setup
