/*
 * Runs setup against an already installed tree. Installation::Run first gathers and checks
 * everything: the folder's contents, the administrator password and the advanced settings. These
 * come from the wizard pages through context_.library, or in other modes from answers replayed
 * through the same page code with ScriptedPageRunner. Only then does it write: vendor registry
 * values, the encrypted password, virtual directories, mail-service settings, component
 * registrations, WebSite.ini, switches, the uninstall entry and start-menu files, in that order.
 * Each step returns "" or a message; the first message ends the run and becomes RunInstallation's
 * result, and earlier writes stay in place.
 */
#include "tools/quarnix-setup/installer.h"

#include <vector>

#include "platform/file_system/file_system.h"
#include "platform/process/run_program.h"
#include "platform/ui/scripted_page_runner.h"
#include "setup_helper/admin_password_page.h"
#include "setup_helper/advanced_setup_page.h"
#include "setup_helper/default_policy.h"
#include "setup_helper/entry_points.h"
#include "setup_helper/virtual_directory_page.h"
#include "shared/registry_store.h"
#include "shared/secret_cipher.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"
#include "shared/virtual_directory_name.h"
#include "tools/quarnix-setup/mail_service_answers.h"

namespace quarnix::tools {
namespace {

using platform::ui::Page;
using platform::ui::ScriptedPageRunner;
using shared::RegistryStore;
using shared::kVendorKey;
using shared::kVendorRoot;

// Room for any password the page's edit box can hold.
constexpr size_t kPasswordBuffer = 65536;
// Size of each folder-name buffer handed to GetAdvancedSettings. The buffers are zero-filled, so
// data() reads as a terminated string even when nothing is written.
constexpr size_t kFolderNameBuffer = 65536;

// Adds no escaping inside the quotes, which is why the folder and the virtual directory names are
// refused when they hold a double quote.
std::string Quoted(std::string_view argument) { return "\"" + std::string(argument) + "\""; }

// Runs a program of the installation; its output is the message when it fails.
std::string RunStep(const std::string& command_line, const std::string& what) {
  std::string output;
  int exit_status = -1;
  // A non-zero code means the program could not be run, reported through ErrorText. A non-zero
  // exit status means it ran and failed, and its output becomes the message.
  const int code = platform::RunProgram(command_line, &output, &exit_status);
  if (code != 0) return what + ": " + shared::SystemHelpers::ErrorText(code);
  if (exit_status != 0) return what + " failed: " + output;
  return "";
}

// A value for a desktop entry's Exec line, quoted as the desktop entry rules ask.
// The quoting rule first (a backslash before " ` $ \\, "%%" for %), then the string rule that
// doubles every backslash.
std::string DesktopArgument(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  // A folder /a\b becomes "/a\\b" after the first loop and "/a\\\\b" after this one.
  for (char c : quoted) value += c == '\\' ? std::string(2, '\\') : std::string(1, c);
  return value;
}

// Name and exec are inserted as given; callers pass fixed names and an exec already quoted by
// DesktopArgument.
std::string DesktopEntry(std::string_view name, std::string_view exec) {
  return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" +
         std::string(exec) + "\nTerminal=false\nCategories=System;\n";
}

// Holds one setup run. context_ is a reference, so the SetupContext must outlive the object;
// RunInstallation's temporary ensures this. folder_ is the installation path used by every step.
class Installation {
 public:
  explicit Installation(const SetupContext& context)
      : context_(context), folder_(context.answers.installation_path) {}

  // The order matters: the three Ask/Check steps must all succeed before WriteInstallationPath
  // makes the first change.
  std::string Run() {
    // Everything that can be asked and checked is, before the first write: a refused value
    // stops the run with nothing written.
    if (std::string message = CheckInstallationFolder(); !message.empty()) return message;
    std::string password;
    if (std::string message = AskPassword(&password); !message.empty()) return message;
    setup::AdvancedSettings settings;
    if (std::string message = AskAdvancedSettings(&settings); !message.empty()) return message;
    if (std::string message = CheckAnswers(password, settings); !message.empty()) return message;

    if (std::string message = WriteInstallationPath(); !message.empty()) return message;
    if (std::string message = StorePassword(password); !message.empty()) return message;
    if (std::string message = WriteAdvancedSettings(settings); !message.empty()) return message;
    // The remaining steps are member-function pointers, run in this order under the same
    // stop-at-first-message rule.
    for (auto step : {&Installation::MailServiceSettings, &Installation::RegisterComponents,
                      &Installation::CreateWebSiteIni, &Installation::WriteSwitches,
                      &Installation::WriteUninstallEntry, &Installation::WriteStartMenu}) {
      if (std::string message = (this->*step)(); !message.empty()) return message;
    }
    return "";
  }

 private:
  // With no report callback, progress lines are dropped.
  void Report(const std::string& line) const {
    if (context_.report) context_.report(line);
  }

  std::string WriteVendorString(std::string_view name, std::string_view value) const {
    Report(std::string(name) + " = " + std::string(value));
    return RegistryStore::WriteString(kVendorRoot, kVendorKey, name, value);
  }

  // The value arrives as text; RegistryStore::WriteDword turns it into the stored number.
  std::string WriteVendorDword(std::string_view name, std::string_view value) const {
    Report(std::string(name) + " = " + std::string(value));
    return RegistryStore::WriteDword(kVendorRoot, kVendorKey, name, value);
  }

  std::string CheckInstallationFolder() const {
    // The folder must be absolute and free of double quotes, because it is placed in quoted
    // command lines. The empty check comes before front().
    if (folder_.find('"') != std::string::npos || folder_.empty() || folder_.front() != '/') {
      return "The installation folder must be an absolute path without double quotes: \"" +
             folder_ + "\".";
    }
    // These two files are the tree's markers; bin/regsvr32 is also run later by
    // RegisterComponents.
    for (const char* file : {"setup/Quarnix.so", "bin/regsvr32"}) {
      if (!shared::SystemHelpers::FileExists(folder_ + "/" + file)) {
        return "No installation in " + folder_ + ": " + file + " is missing.";
      }
    }
    return "";
  }

  // What the pages asked for, checked as the steps that use it will: the cipher that stores
  // the password, and the command line and the rule of Scripts/vdiradd.
  std::string CheckAnswers(const std::string& password,
                           const setup::AdvancedSettings& settings) const {
    // Checked against the cipher's limit here, before any write, so StorePassword cannot be
    // refused after earlier changes.
    if (password.size() > shared::kSecretMaxLength) {
      return "Cannot store the administrator password: " +
             std::string(shared::kSecretTooLongMessage);
    }
    // The names matter only when admin pages are wanted (1); any other value skips these checks,
    // just as WriteAdvancedSettings then writes 0.
    if (settings.admin_pages_wanted != 1) return "";
    for (const std::string* name : {&settings.admin_folder, &settings.examples_folder}) {
      // An empty name means no virtual directory, which AddVirtualDirectory also skips.
      if (name->empty()) continue;
      if (name->find('"') != std::string::npos) {
        return "A virtual directory name cannot hold a double quote: \"" + *name + "\".";
      }
      if (std::string message = shared::CheckVirtualDirectoryName(*name); !message.empty()) {
        return message;
      }
      // Checked inside the loop, so Scripts/vdiradd is required only when at least one name will
      // use it.
      if (!shared::SystemHelpers::FileExists(folder_ + "/Scripts/vdiradd")) {
        return "No installation in " + folder_ + ": Scripts/vdiradd is missing.";
      }
    }
    return "";
  }

  std::string WriteInstallationPath() {
    Report(std::string("Installing Quarnix on ") + context_.library.GetSystemName());
    return WriteVendorString(shared::kInstallationPath, folder_);
  }

  std::string AskPassword(std::string* password) const {
    // In the wizard the library fills the buffer, and 1 means the page was accepted.
    if (context_.mode == SetupMode::kWizard) {
      std::vector<char> buffer(kPasswordBuffer);
      if (context_.library.GetAdminPassword(buffer.data()) != 1) {
        return "Setup was cancelled on the administrator password page.";
      }
      *password = buffer.data();
      return "";
    }
    std::string typed;
    if (context_.answers.password_file) {
      const std::string& file = *context_.answers.password_file;
      if (!shared::SystemHelpers::FileExists(file)) {
        return "The password file " + file + " does not exist.";
      }
      if (std::string result = shared::SystemHelpers::ReadWholeFile(file, &typed);
          !result.empty()) {
        return "Cannot read the password file " + file + ": " + result;
      }
    } else {
      typed = context_.read_password();
    }
    // One line: the line break that ends it is no part of the password.
    if (!typed.empty() && typed.back() == '\n') typed.pop_back();
    if (!typed.empty() && typed.back() == '\r') typed.pop_back();
    // The password page's own checks, as if typed twice.
    ScriptedPageRunner runner;
    // The password goes into both edit boxes so the confirmation matches, and RunAdminPassword
    // then applies the page's own rules.
    runner.Add([&typed](Page& page) {
      page.ChangeText(setup::kPasswordEdit, typed);
      page.ChangeText(setup::kConfirmEdit, typed);
      page.Click(setup::kNextButton);
    });
    if (setup::RunAdminPassword(runner, password) != 1) {
      // The page's first message explains a refusal; the general text is used only when the page
      // gave none.
      return runner.messages().empty() ? "The administrator password was not accepted."
                                       : runner.messages().front().text;
    }
    return "";
  }

  std::string StorePassword(const std::string& password) {
    // Only this placeholder is reported, never the password itself.
    Report("LoginPassword = (encrypted)");
    const std::string result = context_.library.AddToRegistry(password.c_str());
    return result.empty() ? "" : "Cannot store the administrator password: " + result;
  }

  std::string AskAdvancedSettings(setup::AdvancedSettings* settings) const {
    if (context_.mode == SetupMode::kWizard) {
      std::vector<char> admin(kFolderNameBuffer, '\0');
      std::vector<char> examples(kFolderNameBuffer, '\0');
      // Unlike the password page, this page returns 0 on success.
      if (context_.library.GetAdvancedSettings(0, &settings->admin_pages_wanted, admin.data(),
                                               examples.data()) != 0) {
        return "Setup was cancelled on the advanced setup page.";
      }
      settings->admin_folder = admin.data();
      settings->examples_folder = examples.data();
      return "";
    }
    const SetupAnswers& answers = context_.answers;
    ScriptedPageRunner runner;
    // The first page's radio choice is "yes" only when admin_pages is exactly 1; the second page
    // takes both names.
    runner.Add([&answers](Page& page) {
      page.Click(answers.admin_pages == 1 ? setup::kYesPleaseRadio : setup::kNoThanksRadio);
      page.Click(setup::kNextButton);
    });
    runner.Add([&answers](Page& page) {
      page.ChangeText(setup::kAdminNameEdit, answers.admin_name);
      page.ChangeText(setup::kExamplesNameEdit, answers.examples_name);
      page.Click(setup::kNextButton);
    });
    if (setup::RunAdvancedSettings(runner, 0, settings) != 0) {
      return runner.messages().empty() ? "The advanced settings were not accepted."
                                       : runner.messages().front().text;
    }
    return "";
  }

  std::string AddVirtualDirectory(const std::string& name, const std::string& folder) const {
    if (name.empty()) return "";  // the administrator creates it, or does without
    Report("Virtual directory " + name + " -> " + folder);
    // "--": a name may start with "-".
    return RunStep(Quoted(folder_ + "/Scripts/vdiradd") + " -- " + Quoted(name) + " " +
                       Quoted(folder),
                   "Creating the virtual directory " + name);
  }

  std::string WriteAdvancedSettings(const setup::AdvancedSettings& settings) {
    // When admin pages are not wanted only 0 is written, and no names or directories are written.
    if (settings.admin_pages_wanted != 1) return WriteVendorDword(shared::kVirtualDirectory, "0");
    if (std::string r = WriteVendorDword(shared::kVirtualDirectory, "1"); !r.empty()) return r;
    if (std::string r = WriteVendorString(shared::kAdmin, settings.admin_folder); !r.empty()) {
      return r;
    }
    if (std::string r = WriteVendorString(shared::kExamples, settings.examples_folder);
        !r.empty()) {
      return r;
    }
    // The administrator directory maps to folder_/Admin and the examples directory to
    // folder_/Examples. Both names are stored even when empty, and an empty name creates no
    // directory.
    if (std::string r = AddVirtualDirectory(settings.admin_folder, folder_ + "/Admin"); !r.empty()) {
      return r;
    }
    return AddVirtualDirectory(settings.examples_folder, folder_ + "/Examples");
  }

  // The mail service's folders and settings: the wizard's four pages, or the answers of section
  // QelSMTP given to the same pages.
  std::string MailServiceSettings() {
    if (context_.mode == SetupMode::kWizard) {
      Report("Mail-service settings");
      // The wizard's mail pages return 0 on success.
      return context_.library.GetQelSMTPSettings(0, 0) == 0
                 ? ""
                 : "Setup was cancelled on the mail-service pages.";
    }
    const MailServiceAnswers& mail = context_.answers.mail;
    if (mail.values.empty()) {
      // With no answers, the report names the mail root: mail_root when it is set, otherwise the
      // installation folder.
      Report("Mail service below " + mail.mail_root.value_or(folder_) + "/QelSMTP, the rest by default");
    } else {
      Report("Mail-service settings from section QelSMTP");
    }
    return AnswerMailServicePages(mail);
  }

  std::string RegisterComponents() {
    std::vector<platform::FoundFile> libraries;
    // Each .so in DLLs is registered silently with regsvr32 -s; the first failure stops the step.
    platform::FindFiles(folder_ + "/DLLs/*.so", &libraries);
    for (const platform::FoundFile& library : libraries) {
      const std::string path = folder_ + "/DLLs/" + library.name;
      Report("Registering " + path);
      if (std::string message = RunStep(Quoted(folder_ + "/bin/regsvr32") + " -s " + Quoted(path),
                                        "Registering " + path);
          !message.empty()) {
        return message;
      }
      // The component name is the file name up to its last dot, so Mail.so becomes Mail.
      const std::string component = library.name.substr(0, library.name.rfind('.'));
      if (setup::MethodListOf(component) == nullptr) continue;  // not policed by the Sentrel
      Report("Admin.ini entries for " + component);
      // Only components with a method list get Admin.ini entries.
      const std::string result =
          context_.library.AddToINI(folder_.c_str(), component.c_str(), "");
      if (!result.empty()) return "Cannot register " + component + " with the policy: " + result;
    }
    return "";
  }

  std::string CreateWebSiteIni() {
    const std::string file = folder_ + "/WebSite.ini";
    // An existing WebSite.ini is kept as it is; only a missing one is created, empty.
    if (shared::SystemHelpers::FileExists(file)) return "";
    Report("Creating " + file);
    const std::string result = shared::SystemHelpers::WriteWholeFile(file, "");
    return result.empty() ? "" : "Cannot create " + file + ": " + result;
  }

  std::string WriteSwitches() {
    const SetupAnswers& answers = context_.answers;
    // The three switches are written in order from the answers' text; the first refusal stops the
    // step.
    if (std::string r = WriteVendorDword(shared::kEnableSentrel, answers.enable_sentrel);
        !r.empty()) {
      return r;
    }
    if (std::string r = WriteVendorDword(shared::kUpdateInformation, answers.update_information);
        !r.empty()) {
      return r;
    }
    return WriteVendorDword(shared::kNewInformation, answers.new_information);
  }

  std::string WriteUninstallEntry() {
    Report(std::string("Uninstall entry ") + std::string(shared::kUninstallKey));
    // Three strings go under kUninstallKey. UninstallString is quoted because it is a command
    // line.
    const struct {
      const char* name;
      std::string value;
    } values[] = {{"DisplayName", "Quarnix"},
                  {"UninstallString", Quoted(folder_ + "/bin/Uninstall")},
                  {"InstallLocation", folder_}};
    for (const auto& value : values) {
      if (std::string r = RegistryStore::WriteString(kVendorRoot, shared::kUninstallKey,
                                                     value.name, value.value);
          !r.empty()) {
        return r;
      }
    }
    return "";
  }

  std::string WriteStartMenu() {
    const std::string& programs = context_.answers.applications_folder;
    const std::string menu = programs + "/Quarnix";
    Report("Start-menu entries in " + menu);
    // A non-zero code from CreateFolders is reported through ErrorText.
    if (const int code = platform::CreateFolders(menu); code != 0) {
      return "Cannot create " + menu + ": " + shared::SystemHelpers::ErrorText(code);
    }
    const struct {
      const char* file;
      const char* name;
      std::string exec;
    } entries[] = {
        {"quarnix-admin-help.desktop", "Quarnix Administration Help",
         "xdg-open " + DesktopArgument(folder_ + "/Admin/help.htm")},
        {"quarnix-examples.desktop", "Quarnix Example Code",
         "xdg-open " + DesktopArgument(folder_ + "/Examples/ASP/index.htm")},
        {"quarnix-uninstall.desktop", "Uninstall Quarnix",
         DesktopArgument(folder_ + "/bin/Uninstall")},
    };
    for (const auto& entry : entries) {
      const std::string file = menu + "/" + entry.file;
      if (std::string r = shared::SystemHelpers::WriteWholeFile(file, DesktopEntry(entry.name,
                                                                                   entry.exec));
          !r.empty()) {
        return "Cannot write " + file + ": " + r;
      }
    }
    // The programs folder is recorded last, after all three entry files have been written.
    return RegistryStore::WriteString(kVendorRoot, shared::kShellFoldersKey,
                                      shared::kCommonPrograms, programs);
  }

  const SetupContext& context_;
  std::string folder_;
};

}  // namespace

// The temporary Installation lives until Run returns, so its reference to context stays valid.
std::string RunInstallation(const SetupContext& context) { return Installation(context).Run(); }

}  // namespace quarnix::tools
