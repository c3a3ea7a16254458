/*
 * Runs GetQelSMTPSettings' pages on `runner` and turns how they ended into one of the three result
 * codes. Before each run, a page's back_flag carries whether Back is enabled; after a run that
 * ends OK, nonzero means Back was chosen and zero means Next.
 */
#include "setup_helper/mail_pages/qel_smtp_settings.h"

#include <memory>

#include "setup_helper/mail_pages/host_log_page.h"
#include "setup_helper/mail_pages/mail_delivery_page.h"
#include "setup_helper/mail_pages/mail_folders_page.h"
#include "setup_helper/mail_pages/mail_root_page.h"
#include "setup_helper/mail_pages/mail_servers_page.h"
#include "setup_helper/mail_pages/mail_settings.h"

namespace quarnix::setup {
namespace {

// Indices 0 to 3 of MakeAdvancedPage; index 3 is the host log page.
constexpr int kAdvancedPageCount = 4;

// A new page object every time: a page shown again reads the settings store again.
std::unique_ptr<WizardPage> MakeAdvancedPage(int index, const FolderBrowser& browse) {
  switch (index) {
    case 0: return std::make_unique<MailFoldersPage>(browse);
    case 1: return std::make_unique<MailDeliveryPage>();
    case 2: return std::make_unique<MailServersPage>();
    default: return std::make_unique<HostLogPage>();
  }
}

}  // namespace

int RunQelSmtpSettings(platform::ui::PageRunner& runner, int back_enabled, int simple_mode,
                       const FolderBrowser& browse) {
  if (simple_mode != 0) {
    MailRootPage page(browse);
    // Back_flag is set before the run and read after it, so it must not be reset between the two.
    page.back_flag = back_enabled;
    if (runner.RunModal(page) != platform::ui::PageResult::kOk) return kQelSmtpLeftOpen;
    if (page.back_flag != 0) return kQelSmtpBack;
    // The defaults are written only after Next, so Back or a page left open writes nothing beyond
    // what the root page already stored.
    WriteMailDefaults();
    return kQelSmtpFinished;
  }
  int index = 0;
  while (true) {
    // The page is destroyed at the end of each pass, so Back or Next always shows a freshly made
    // page.
    const std::unique_ptr<WizardPage> page = MakeAdvancedPage(index, browse);
    // Only the first page follows the caller; every later page enables Back.
    page->back_flag = index == 0 ? back_enabled : 1;
    // Any result but OK ends the walk, and the earlier pages' writes stay in the store.
    if (runner.RunModal(*page) != platform::ui::PageResult::kOk) return kQelSmtpLeftOpen;
    if (page->back_flag != 0) {
      if (index == 0) return kQelSmtpBack;
      --index;
    } else {
      if (index == kAdvancedPageCount - 1) return kQelSmtpFinished;
      ++index;
    }
  }
}

}  // namespace quarnix::setup
