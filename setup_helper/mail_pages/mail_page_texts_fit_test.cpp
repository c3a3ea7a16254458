// Every text of the mail-service pages fits its box as the page windows draw it; the hints
// below the inputs take two lines of their 16 dialog units.
#include <gtest/gtest.h>

#include <string>

#include "setup_helper/mail_pages/host_log_page.h"
#include "setup_helper/mail_pages/mail_delivery_page.h"
#include "setup_helper/mail_pages/mail_folders_page.h"
#include "setup_helper/mail_pages/mail_root_page.h"
#include "setup_helper/mail_pages/mail_servers_page.h"
#include "setup_helper/mail_pages/testing/page_texts_fit.h"

// fontconfig keeps its caches for the life of the process on purpose (scripts/lsan.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace quarnix::setup {
namespace {

std::string NoFolder() { return ""; }

TEST_F(PageTextsFitTest, MailRootPage) {
  MailRootPage page(NoFolder);
  ExpectEveryTextFits(page);
}

TEST_F(PageTextsFitTest, MailFoldersPage) {
  MailFoldersPage page(NoFolder);
  ExpectEveryTextFits(page);
}

TEST_F(PageTextsFitTest, MailDeliveryPage) {
  MailDeliveryPage page;
  ExpectEveryTextFits(page);
}

TEST_F(PageTextsFitTest, MailServersPage) {
  MailServersPage page;
  ExpectEveryTextFits(page);
}

TEST_F(PageTextsFitTest, HostLogPage) {
  HostLogPage page;
  ExpectEveryTextFits(page);
}

}  // namespace
}  // namespace quarnix::setup
