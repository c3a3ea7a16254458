// The answers of an installation: what the wizard's pages ask, and what the installation needs
// beyond them. Read from an INI answer file, section "Setup"; a key nobody reads is an error,
// not something to ignore. Section "QelSMTP" holds the mail-service settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnix::tools {

// Section QelSMTP: `MailRoot` alone asks for simple mode (the folders made below it, every other
// setting its default); otherwise the advanced pages' values under the names of the registry
// values they set. A value left out takes its page's default on opening; without the section
// simple mode runs with the mail root page's default, the installation folder.
struct MailServiceAnswers {
  std::optional<std::string> mail_root;
  // Advanced mode: (value name as the suite spells it, answer), in the file's order.
  std::vector<std::pair<std::string, std::string>> values;
};

struct SetupAnswers {
  std::string installation_path;             // default: the folder quarnix-setup lies in
  std::optional<std::string> password_file;  // AdminPasswordFile; else standard input
  int admin_pages = 0;                       // AdminPages, 0 or 1
  std::string admin_name = "QuarnixAdmin";   // Admin
  std::string examples_name = "QuarnixExamples";  // Examples
  std::string applications_folder = "/usr/share/applications";  // ApplicationsFolder
  std::string enable_sentrel = "1";
  std::string update_information = "1";
  std::string new_information = "1";
  MailServiceAnswers mail;
};

// Which keys a run takes from the file: all of them unattended; with the wizard, the pages
// ask the password, the administration pages and their names, so the file may not.
enum class AnswerUse { kUnattended, kWizard };

// Reads `file` over the defaults already in *answers. "" on success, else the message naming
// the file, section and key at fault.
std::string ReadAnswerFile(std::string_view file, AnswerUse use, SetupAnswers* answers);

}  // namespace quarnix::tools
