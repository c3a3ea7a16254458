// The installation, in the order the suite's setup has always run it, for an installation
// folder laid out by `cmake --install`:
//  1. InstallationPath;
//  2. the administrator password, asked (GetAdminPassword, or the password page's model fed
//     from the answers) and stored (AddToRegistry);
//  3. the advanced settings (GetAdvancedSettings, or its pages' models): with administration
//     pages, VirtualDirectory 1, Admin, Examples and a virtual directory for each non-empty
//     name (Scripts/vdiradd); else VirtualDirectory 0;
//  3a. the mail service's folders and settings (GetQelSMTPSettings' four pages, or section
//     QelSMTP of the answers given to the same pages);
//  4. every component library in DLLs registered with bin/regsvr32, and AddToINI for each
//     policed one;
//  5. an empty WebSite.ini when there is none;
//  6. EnableSentrel, UpdateInformation, NewInformation;
//  7. the uninstall entry and the start-menu entries with their registry value.
// Steps 1 to 3 ask first and check what they were given (the installation folder, the
// password against the cipher, the names against Scripts/vdiradd's rule) before anything is
// written, so such a refusal leaves registry and files untouched. From there on the first
// failed step ends the run with its message and what was written stays. Running it again
// leaves the same files and values, one entry per list.
#pragma once

#include <functional>
#include <string>

#include "tools/quarnix-setup/setup_answers.h"
#include "tools/quarnix-setup/setup_library.h"

namespace quarnix::tools {

enum class SetupMode { kWizard, kUnattended };

struct SetupContext {
  SetupMode mode = SetupMode::kUnattended;
  SetupAnswers answers;
  SetupLibrary library;
  // The password when the answers give no file (standard input).
  std::function<std::string()> read_password;
  // Progress lines for the user.
  std::function<void(const std::string&)> report;
};

// "" when every step succeeded, else the message of the failed one.
std::string RunInstallation(const SetupContext& context);

}  // namespace quarnix::tools
