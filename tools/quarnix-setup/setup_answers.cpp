#include "tools/quarnix-setup/setup_answers.h"

#include <cstdint>

#include "platform/text/text.h"
#include "platform/ui/page.h"
#include "shared/ini_store.h"
#include "shared/system_helpers.h"

namespace quarnix::tools {
namespace {

using shared::IniStore;

constexpr std::string_view kSetupSection = "Setup";
constexpr std::string_view kMailServiceSection = "QelSMTP";

bool PageKey(std::string_view key) {
  for (const char* name : {"AdminPasswordFile", "AdminPages", "Admin", "Examples"}) {
    if (platform::EqualsNoCase(key, name)) return true;
  }
  return false;
}

std::string Where(std::string_view file, std::string_view section, std::string_view key) {
  return "key \"" + std::string(key) + "\" in section " + std::string(section) + " of " +
         std::string(file);
}

}  // namespace

std::string ReadAnswerFile(std::string_view file, AnswerUse use, SetupAnswers* answers) {
  if (!shared::SystemHelpers::FileExists(file)) {
    return "The answer file " + std::string(file) + " does not exist.";
  }
  for (const std::string& section : IniStore::GetSectionNames(file)) {
    if (!platform::EqualsNoCase(section, kSetupSection) &&
        !platform::EqualsNoCase(section, kMailServiceSection)) {
      return "Unknown section " + section + " in " + std::string(file) + ".";
    }
  }
  // The mail-service settings are not asked by this installer yet: any key there is unknown.
  const shared::TextList mail_keys =
      IniStore::KeysOf(IniStore::GetSectionLines(file, kMailServiceSection));
  if (!mail_keys.empty()) return "Unknown " + Where(file, kMailServiceSection, mail_keys[0]) + ".";
  const shared::TextList lines = IniStore::GetSectionLines(file, kSetupSection);
  const shared::TextList keys = IniStore::KeysOf(lines);
  const shared::TextList values = IniStore::ValuesOf(lines);
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    const std::string& value = values[i];
    if (use == AnswerUse::kWizard && PageKey(key)) {
      return "The wizard's pages ask for the " + Where(file, kSetupSection, key) +
             "; leave it out, or install with --unattended.";
    }
    auto is = [&key](const char* name) { return platform::EqualsNoCase(key, name); };
    auto dword = [&](std::string* field) {
      std::uint32_t number = 0;
      if (!platform::ui::ParseUnsigned(value, &number)) {
        return "The " + Where(file, kSetupSection, key) + " must be a number from 0 to 4294967295.";
      }
      *field = std::to_string(number);
      return std::string();
    };
    std::string message;
    if (is("InstallationPath")) {
      answers->installation_path = value;
    } else if (is("AdminPasswordFile")) {
      answers->password_file = value;
    } else if (is("AdminPages")) {
      if (value != "0" && value != "1") {
        message = "The " + Where(file, kSetupSection, key) + " must be 0 or 1.";
      }
      answers->admin_pages = value == "1" ? 1 : 0;
    } else if (is("Admin")) {
      answers->admin_name = value;
    } else if (is("Examples")) {
      answers->examples_name = value;
    } else if (is("ApplicationsFolder")) {
      answers->applications_folder = value;
    } else if (is("EnableSentrel")) {
      message = dword(&answers->enable_sentrel);
    } else if (is("UpdateInformation")) {
      message = dword(&answers->update_information);
    } else if (is("NewInformation")) {
      message = dword(&answers->new_information);
    } else {
      message = "Unknown " + Where(file, kSetupSection, key) + ".";
    }
    if (!message.empty()) return message;
  }
  return "";
}

}  // namespace quarnix::tools
