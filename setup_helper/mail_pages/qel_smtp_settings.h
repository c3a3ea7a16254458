// GetQelSMTPSettings' pages: simple mode shows the mail root page and then writes every other
// setting's default; advanced mode walks the mail folders, mail delivery, mail servers and
// host log pages, each storing its values when its Next succeeds. Back shows the previous page
// afresh, so it shows what that page has just stored; Back never undoes a write.
#pragma once

#include "platform/ui/page_runner.h"
#include "setup_helper/mail_pages/folder_browser.h"

namespace quarnix::setup {

inline constexpr int kQelSmtpFinished = 0;    // Next on the last page
inline constexpr int kQelSmtpBack = 1;        // Back on the first page
inline constexpr int kQelSmtpLeftOpen = -1;   // a page was left without Back or Next

// `back_enabled` zero disables the first page's Back button (the other pages always have it).
// Pages are shown through `runner`; `browse` serves their folder buttons.
int RunQelSmtpSettings(platform::ui::PageRunner& runner, int back_enabled, int simple_mode,
                       const FolderBrowser& browse);

}  // namespace quarnix::setup
