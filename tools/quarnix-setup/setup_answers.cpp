/*
 * Reads an INI answer file over the defaults already in a SetupAnswers. ReadAnswerFile checks that
 * the file exists and that it has no section but Setup and QelSMTP. It then has
 * ReadMailServiceAnswers fill answers->mail, and matches each Setup key, ignoring case, to one
 * field. The first problem ends the read and comes back as a message built with Where, naming the
 * file, section and key; "" means success. With AnswerUse::kWizard, keys that the wizard's pages
 * ask for are refused.
 */
#include "tools/quarnix-setup/setup_answers.h"

#include <cstdint>

#include "platform/text/text.h"
#include "platform/ui/page.h"
#include "shared/ini_store.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::tools {
namespace {

using shared::IniStore;

constexpr std::string_view kSetupSection = "Setup";
constexpr std::string_view kMailServiceSection = "QelSMTP";

// True for the Setup keys the wizard's pages ask for, each compared whole and ignoring case.
bool PageKey(std::string_view key) {
  for (const char* name : {"AdminPasswordFile", "AdminPages", "Admin", "Examples"}) {
    if (platform::EqualsNoCase(key, name)) return true;
  }
  return false;
}

// Shared middle of the messages: Where("a.ini", "Setup", "Admin") gives key "Admin" in section
// Setup of a.ini.
std::string Where(std::string_view file, std::string_view section, std::string_view key) {
  return "key \"" + std::string(key) + "\" in section " + std::string(section) + " of " +
         std::string(file);
}

// The advanced pages' values: every mail-service setting but the change markers, which the
// pages make themselves. The flags and the logging type are a radio group, check boxes and a
// list on the pages, so only what those can show is taken.
struct MailKey {
  // The spelling stored into MailServiceAnswers::values, whatever case the file used.
  std::string_view name;
  const char* choices;  // nullptr: any text, the page checks it
};
constexpr MailKey kMailKeys[] = {
    {shared::kMailPath, nullptr},          {shared::kMailRecycleBin, nullptr},
    {shared::kMailLog, nullptr},           {shared::kUserName, nullptr},
    {shared::kPassword, nullptr},          {shared::kMailRetries, nullptr},
    {shared::kMailTimer, nullptr},         {shared::kMailThreads, nullptr},
    {shared::kHostLogging, "0, 1 or 2"},   {shared::kDnsLookup, "0 or 1"},
    {shared::kDnsServer, nullptr},         {shared::kFinallyDd, "0 or 1"},
    {shared::kDnsTimeout, nullptr},        {shared::kMailServersInfo, nullptr},
    {shared::kHostLoggingFields, nullptr}, {shared::kDeleteHostLog, "0 or 1"},
    {shared::kDeleteHostLogDays, nullptr},
};
constexpr std::string_view kMailRoot = "MailRoot";

// Walks the QelSMTP keys in file order; keys and values are parallel lists from the same lines,
// paired by index.
std::string ReadMailServiceAnswers(std::string_view file, AnswerUse use, MailServiceAnswers* mail) {
  const shared::TextList lines = IniStore::GetSectionLines(file, kMailServiceSection);
  const shared::TextList keys = IniStore::KeysOf(lines);
  const shared::TextList values = IniStore::ValuesOf(lines);
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    const std::string& value = values[i];
    // Under the wizard, any key in this section, MailRoot included, is refused at the first one;
    // an empty or absent section passes.
    if (use == AnswerUse::kWizard) {
      return "The wizard's pages ask for the " + Where(file, kMailServiceSection, key) +
             "; leave it out, or install with --unattended.";
    }
    if (platform::EqualsNoCase(key, kMailRoot)) {
      if (!mail->mail_root) mail->mail_root = value;  // the first of a key counts
      continue;
    }
    const MailKey* known = nullptr;
    for (const MailKey& mail_key : kMailKeys) {
      if (platform::EqualsNoCase(key, mail_key.name)) known = &mail_key;
    }
    if (known == nullptr) return "Unknown " + Where(file, kMailServiceSection, key) + ".";
    // A choice key takes one digit that appears in the choices text: HostLogging=2 is found in "0,
    // 1 or 2" and 3 is not, while o is stopped by the digit test even though it occurs in "or".
    if (known->choices != nullptr) {
      const std::string_view choices = known->choices;
      if (value.size() != 1 || value[0] < '0' || value[0] > '9' ||
          choices.find(value) == std::string_view::npos) {
        return "The " + Where(file, kMailServiceSection, key) + " must be " + known->choices + ".";
      }
    }
    // A repeat is matched by the table's spelling, so mailtimer=abc followed by MailTimer=7 keeps
    // abc; keys without choices are taken unchecked.
    bool seen = false;
    for (const auto& [name, answer] : mail->values) seen = seen || name == known->name;
    if (!seen) mail->values.emplace_back(known->name, value);
  }
  // Checked only after the whole section, so an error from any single key is reported first; the
  // message names the first advanced value.
  if (mail->mail_root && !mail->values.empty()) {
    return "Section " + std::string(kMailServiceSection) + " of " + std::string(file) +
           " gives MailRoot (simple mode) and the advanced values \"" + mail->values[0].first +
           "\"; give one or the other.";
  }
  return "";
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
  // The mail section is read before Setup, so its errors come first, and answers may be partly
  // filled when a message comes back.
  if (std::string message = ReadMailServiceAnswers(file, use, &answers->mail); !message.empty()) {
    return message;
  }
  const shared::TextList lines = IniStore::GetSectionLines(file, kSetupSection);
  const shared::TextList keys = IniStore::KeysOf(lines);
  const shared::TextList values = IniStore::ValuesOf(lines);
  // A Setup key given twice takes its last value, unlike QelSMTP, where the first one counts.
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    const std::string& value = values[i];
    if (use == AnswerUse::kWizard && PageKey(key)) {
      return "The wizard's pages ask for the " + Where(file, kSetupSection, key) +
             "; leave it out, or install with --unattended.";
    }
    auto is = [&key](const char* name) { return platform::EqualsNoCase(key, name); };
    // Parses into 32 bits and stores the number as std::to_string writes it, so the field holds
    // plain decimal text; on failure the field keeps its earlier value.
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
      // Only the exact texts 0 and 1 pass; yes or 01 gets the message.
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
