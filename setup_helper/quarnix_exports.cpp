// The exports of setup/Quarnix.so, with C linkage and the arguments and results the installer
// expects. Output buffers are the caller's and are written whole with their terminator. A
// result text belongs to the library and stays valid until the next call into it. Pages need
// a display; without one a page export behaves as if its first page were cancelled.
// GetQelSMTPSettings, the mail-service pages, joins these with its pages (WizardPage frames
// with banner kMailServiceBanner, not brought to the foreground).
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/ui/view/fltk_page_runner.h"
#include "platform/ui/view/folder_browser.h"
#include "setup_helper/entry_points.h"
#include "setup_helper/mail_pages/qel_smtp_settings.h"

#define QUARNIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& ResultText() {
  static std::string text;
  return text;
}

const char* Keep(std::string text) {
  ResultText() = std::move(text);
  return ResultText().c_str();
}

void CopyOut(const std::string& text, char* buffer) {
  if (buffer != nullptr) std::memcpy(buffer, text.c_str(), text.size() + 1);
}

const char* Text(const char* text) { return text != nullptr ? text : ""; }

// The change markers of the mail-service pages come from the C library's generator.
__attribute__((constructor)) void SeedGenerator() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

}  // namespace

QUARNIX_EXPORT int GetAdminPassword(char* buffer) {
  std::string password;
  int next = 0;
  if (quarnix::platform::ui::DisplayAvailable()) {
    quarnix::platform::ui::FltkPageRunner runner;
    next = quarnix::setup::RunAdminPassword(runner, &password);
  }
  CopyOut(password, buffer);
  return next;
}

QUARNIX_EXPORT const char* GetCurrentAccount(char* buffer) {
  std::string name;
  std::string result = quarnix::setup::CurrentAccount(&name);
  if (result.empty()) CopyOut(name, buffer);
  return Keep(std::move(result));
}

QUARNIX_EXPORT const char* GetSystemName() { return Keep(quarnix::setup::SystemName()); }

QUARNIX_EXPORT const char* LaunchQuarnix(const char* target) {
  return Keep(quarnix::setup::LaunchTarget(Text(target)));
}

QUARNIX_EXPORT const char* AddToRegistry(const char* password) {
  return Keep(quarnix::setup::StoreAdminPassword(Text(password)));
}

QUARNIX_EXPORT const char* AddToINI(const char* installation_folder, const char* component,
                                    const char* /*ignored*/) {
  return Keep(quarnix::setup::RegisterComponent(Text(installation_folder), Text(component)));
}

QUARNIX_EXPORT int GetAdvancedSettings(int back_enabled, int* admin_pages_wanted,
                                       char* admin_folder, char* examples_folder) {
  quarnix::setup::AdvancedSettings settings;
  int result = 1;
  if (quarnix::platform::ui::DisplayAvailable()) {
    quarnix::platform::ui::FltkPageRunner runner;
    result = quarnix::setup::RunAdvancedSettings(runner, back_enabled, &settings);
  }
  if (admin_pages_wanted != nullptr) *admin_pages_wanted = settings.admin_pages_wanted;
  if (settings.named) {
    CopyOut(settings.examples_folder, examples_folder);
    CopyOut(settings.admin_folder, admin_folder);
  }
  return result;
}

QUARNIX_EXPORT int GetQelSMTPSettings(int back_enabled, int simple_mode) {
  if (!quarnix::platform::ui::DisplayAvailable()) return quarnix::setup::kQelSmtpBack;
  quarnix::platform::ui::FltkPageRunner runner;
  const int result = quarnix::setup::RunQelSmtpSettings(runner, back_enabled, simple_mode, [] {
    return quarnix::platform::ui::BrowseForFolder(quarnix::setup::kBrowseForFolderTitle);
  });
  // The pages end only with Back or Next on a display; anything else counts as not finished.
  return result == quarnix::setup::kQelSmtpFinished ? quarnix::setup::kQelSmtpFinished
                                                    : quarnix::setup::kQelSmtpBack;
}
