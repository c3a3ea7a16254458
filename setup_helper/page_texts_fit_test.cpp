// Every text of the setup pages fits its box as the page windows draw it.
#include <gtest/gtest.h>

#include "setup_helper/admin_password_page.h"
#include "setup_helper/advanced_setup_page.h"
#include "setup_helper/mail_pages/testing/page_texts_fit.h"
#include "setup_helper/virtual_directory_page.h"

// fontconfig keeps its caches for the life of the process on purpose (scripts/lsan.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace quarnix::setup {
namespace {

TEST_F(PageTextsFitTest, AdminPasswordPage) {
  AdminPasswordPage page;
  ExpectEveryTextFits(page);
}

TEST_F(PageTextsFitTest, AdvancedSetupPage) {
  AdvancedSetupPage page;
  ExpectEveryTextFits(page);
}

TEST_F(PageTextsFitTest, VirtualDirectoryPage) {
  VirtualDirectoryPage page;
  ExpectEveryTextFits(page);
}

}  // namespace
}  // namespace quarnix::setup
