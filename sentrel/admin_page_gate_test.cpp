/*
 * Tests AdminPageGate on top of InstallationFixture, which points the registry's InstallationPath
 * at a temporary installation folder. CheckPage feeds a page through a PageSource lambda. The
 * other tests change the registry value or set the request's page through PageScope.
 */
#include "sentrel/admin_page_gate.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/errors/error_text.h"
#include "platform/request/object_context.h"
#include "sentrel/refusal_messages.h"
#include "shared/testing/installation_fixture.h"

namespace quarnix::sentrel {
namespace {

using shared::testing::InstallationFixture;

class AdminPageGateTest : public InstallationFixture {
 protected:
  // "" when the page `page` passes, the refusal otherwise.
  static std::string CheckPage(std::string page) {
    // The sentinel proves the gate writes *error_reason only when it refuses: a pass must leave
    // "untouched" in place.
    std::string reason = "untouched";
    const bool passed = AdminPageGate(
        [&page](std::string* out) {
          *out = page;
          return true;
        },
        &reason);
    EXPECT_EQ(passed, reason == "untouched") << page;
    return passed ? "" : reason;
  }
};

TEST_F(AdminPageGateTest, AdmitsOnlyAdministrationPagesInTheAdminFolder) {
  struct Case {
    const char* name;
    std::string page;
    bool passes;
  };
  // Ends in "/", so each case appends just the page name. The cases cover the name rules, letter
  // case, and paths that name Admin only by text or reach it only through "..", "//" or a
  // sibling's prefix.
  const std::string admin = install_ + "/Admin/";
  const Case cases[] = {
      {"index page", admin + "index.asp", true},
      {"index page in capitals", admin + "INDEX.ASP", true},
      {"display page", admin + "dsp_sites.asp", true},
      {"action page in mixed case", admin + "Act_Save.asp", true},
      {"five characters", admin + "dsp_x", true},
      {"prefix alone", admin + "act_", false},
      {"other name", admin + "default.asp", false},
      {"prefix not at the start", admin + "x_dsp_sites.asp", false},
      {"subfolder of Admin", admin + "sub/dsp_sites.asp", false},
      {"folder in other case", install_ + "/admin/dsp_sites.asp", false},
      {"installation folder itself", install_ + "/index.asp", false},
      {"sibling folder sharing the name's start", install_ + "/Admin2/index.asp", false},
      {"climbing out of Admin", admin + "../../sites/shop/dsp_x.asp", false},
      {"climbing into Admin", install_ + "/../install/Admin/index.asp", false},
      {"doubled slash", install_ + "/Admin//index.asp", false},
      {"no slash at all", "index.asp", false},
      {"empty page", "", false},
      {"hosted site's page", sites_ + "/shop/dsp_x.asp", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPage(c.page), c.passes ? "" : std::string(kAdminPageRefusal)) << c.name;
  }
}

TEST_F(AdminPageGateTest, InstallationPathDecides) {
  // With a trailing "/" the expected folder becomes ".../install//Admin", which the exact
  // comparison never meets, so even the index page is refused.
  SetInstallationPath(install_ + "/");
  EXPECT_EQ(CheckPage(install_ + "/Admin/index.asp"), kAdminPageRefusal);
  RemoveValue(shared::kInstallationPath);
  // With the value gone, the refusal is the registry read's own message, the system error text for
  // code 2.
  EXPECT_EQ(CheckPage(install_ + "/Admin/index.asp"), platform::ErrorText(2));
  // The page name is judged before the registry is read.
  EXPECT_EQ(CheckPage(install_ + "/Admin/other.asp"), kAdminPageRefusal);
}

TEST_F(AdminPageGateTest, TakesThePageFromTheRequest) {
  std::string reason;
  {
    platform::PageScope page(install_ + "/Admin/dsp_policy.asp");
    EXPECT_TRUE(AdminPageGate(&reason));
  }
  {
    platform::PageScope page(sites_ + "/shop/dsp_policy.asp");
    // A hosted site's page with an administration name is still refused because of its folder.
    EXPECT_FALSE(AdminPageGate(&reason));
    EXPECT_EQ(reason, kAdminPageRefusal);
  }
  // Outside any page the request's message alone is the reason.
  reason.clear();
  EXPECT_FALSE(AdminPageGate(&reason));
  EXPECT_NE(reason, "");
  EXPECT_EQ(reason.find("Sorry"), std::string::npos);
}

}  // namespace
}  // namespace quarnix::sentrel
