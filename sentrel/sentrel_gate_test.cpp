/*
 * Tests SentrelGate against an installation built by InstallationFixture, through the version of
 * the gate that takes the page from a PageSource. Each test writes Admin.ini, WebSite.ini and the
 * EnableSentrel registry value, then runs the gate through Check with a page supplied by a lambda.
 * It compares the refusal with the texts built by MethodRefusal, PathRefusal and ComponentRefusal.
 * The fixture starts from a case that passes, and each table case changes one input. Files are
 * rewritten between calls inside a test, and the gate is expected to see each change at once.
 */
#include "sentrel/sentrel_gate.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors/error_text.h"
#include "platform/request/object_context.h"
#include "sentrel/refusal_messages.h"
#include "shared/testing/installation_fixture.h"

namespace quarnix::sentrel {
namespace {

using shared::testing::InstallationFixture;

// The page source writes this when it has no page. The step 5 refusal is expected to begin with
// whatever the source wrote, followed by the request message.
constexpr std::string_view kNoContext = "No context.\r\n";

// The worked case: QelZIP installed and policed, the switch on, the site shop may call List
// and Extract in its own folder.
class SentrelGateTest : public InstallationFixture {
 protected:
  // shop2 is a sibling whose name begins with "shop", so the page tests have a folder that a plain
  // text prefix rule would wrongly give to shop. The switch value 1 has a nonzero low 16 bits, so
  // step 3 does not pass.
  SentrelGateTest() {
    shop_ = MakeSite("shop");
    MakeSite("shop2");
    admin_ini_ = WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelZIP\r\n");
    SetEnableSentrel(1);
    WriteWebSite(kShopSections);
  }

  // shop is granted QelZIP in [Security], and only List and Extract in its own section. So Zip is
  // refused at step 8, while Extract and List go on to the path check.
  static constexpr std::string_view kShopSections =
      "[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=List, Extract\r\n";

  // WebSite.ini with shop registered at its folder, followed by `sections`.
  void WriteWebSite(std::string_view sections) {
    // The Path line for shop is written before any sections the test adds, so every test that uses
    // this helper has the site registered.
    website_ini_ = WriteInstallFile(
        "WebSite.ini", "[Path]\r\nshop=" + shop_ + "\r\n" + std::string(sections));
  }

  // Runs the gate for `method` as the page `page` (nullopt: no calling page); "" means pass.
  std::string Check(std::string_view method, std::optional<std::string> page,
                    std::string_view archive, std::string_view target = {},
                    const std::vector<std::string>* files = nullptr) {
    // files_present_ reaches the gate as policy_files_present, so a test can make step 1 pass
    // without removing either file.
    SentrelGateInputs inputs{
        .component = "QelZIP",
        .method = method,
        .paths = {archive, target, files, nullptr},
        .policy_files_present = files_present_,
        .admin_ini = admin_ini_,
        .website_ini = website_ini_,
    };
    // The lambda captures the page by value. With nullopt it writes kNoContext and returns false,
    // which stands for an unknown calling page at step 5.
    PageSource source = [page](std::string* out) {
      *out = page ? *page : std::string(kNoContext);
      return page.has_value();
    };
    // This is a sentinel. The expectation below ties passing to the reason being left unchanged,
    // so a pass must not write it and a refusal must.
    std::string reason = "untouched";
    const bool passed = SentrelGate(inputs, source, &reason);
    EXPECT_EQ(passed, reason == "untouched") << "a pass leaves ErrorReason alone";
    // An empty string means the gate passed, which is why the tables use "" as the expected result
    // for a pass.
    return passed ? "" : reason;
  }
  std::string ShopPage() const { return shop_ + "/tools/page.asp"; }
  std::string ExtractInShop() {
    // The page, the archive and the target all lie inside shop_, so in the starting case this
    // passes every step.
    return Check("Extract", ShopPage(), shop_ + "/a.zip", shop_ + "/out");
  }

  std::string shop_;
  std::string admin_ini_;
  std::string website_ini_;
  bool files_present_ = true;
};

// Zip is refused at step 8 because shop's list holds only List and Extract. An Extract target in
// root_/Temp is refused at step 9, naming that path. A page under root_/other belongs to no
// registered site and is refused at step 6.
TEST_F(SentrelGateTest, WorkedCase) {
  EXPECT_EQ(ExtractInShop(), "");
  EXPECT_EQ(Check("Zip", ShopPage(), shop_ + "/new.zip"), MethodRefusal("Zip", "QelZIP"));
  EXPECT_EQ(Check("Extract", ShopPage(), shop_ + "/a.zip", root_ + "/Temp"),
            PathRefusal("Extract", "QelZIP", root_ + "/Temp"));
  EXPECT_EQ(Check("Extract", root_ + "/other/page.asp", shop_ + "/a.zip", shop_),
            ComponentRefusal("QelZIP"));
}

// The Zip refusal from the starting setup serves as the expected text for every case below that
// reaches step 8.
TEST_F(SentrelGateTest, SwitchesThatTakeTheComponentOutOfThePolicy) {
  const std::string refused = Check("Zip", ShopPage(), shop_ + "/new.zip");
  ASSERT_NE(refused, "");

  // With the policy files marked absent, step 1 passes even with no calling page and an archive
  // outside every site.
  files_present_ = false;  // WebSite.ini or Admin.ini missing: nothing is read at all
  EXPECT_EQ(Check("Zip", std::nullopt, root_ + "/anywhere.zip"), "");
  files_present_ = true;

  struct Case {
    const char* name;
    std::string admin_ini;
    std::optional<std::uint32_t> enable;  // nullopt: value absent
    std::string expected;
  };
  const std::string both = "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelZIP\r\n";
  // Only the low 16 bits of the switch count. 65536 is 0x10000, whose low bits are zero, so it
  // passes. 65537 and 0xFFFFFFFF have low bits set, so they go on to the method refusal. Names in
  // Installed match whole, ignoring case and blanks, so QelZIP2 is no match. An absent switch is
  // refused with ErrorText(2) only when the component is installed; otherwise step 2 passes before
  // the switch is read.
  const Case cases[] = {
      {"not installed", "[Settings]\r\nInstalled=QelSMTP\r\nApplied=QelZIP\r\n", 1, ""},
      {"installed list holds only a longer name", "[Settings]\r\nInstalled=QelZIP2\r\nApplied=QelZIP\r\n", 1, ""},
      {"no Settings section", "[Other]\r\nInstalled=QelZIP\r\n", 1, ""},
      {"empty Admin.ini", "", std::nullopt, ""},
      {"not applied", "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelSMTP\r\n", 1, ""},
      {"Applied key gone", "[Settings]\r\nInstalled=QelZIP\r\n", 1, ""},
      {"switch 0", both, 0, ""},
      {"switch 65536 has low bits zero", both, 65536, ""},
      {"switch 65537", both, 65537, refused},
      {"switch with only high bits set", both, 0xFFFF0000u, ""},
      {"switch with every bit set", both, 0xFFFFFFFFu, refused},
      {"switch 2", both, 2, refused},
      {"lists in any case with blanks", "[settings]\r\nINSTALLED = qelsmtp , qelzip \r\napplied= QELZIP\r\n", 1, refused},
      {"switch absent", both, std::nullopt, platform::ErrorText(2)},
      {"not installed, switch absent", "[Settings]\r\nApplied=QelZIP\r\n", std::nullopt, ""},
  };
  // Each case rewrites Admin.ini and sets or removes the switch. WebSite.ini stays as the starting
  // case, so a case that gets past step 4 ends at the Zip method refusal.
  for (const Case& c : cases) {
    WriteInstallFile("Admin.ini", c.admin_ini);
    if (c.enable) {
      SetEnableSentrel(*c.enable);
    } else {
      RemoveValue(shared::kEnableSentrel);
    }
    EXPECT_EQ(Check("Zip", ShopPage(), shop_ + "/new.zip"), c.expected) << c.name;
  }
}

// Storing the switch as a string makes the read fail with a type mismatch, and step 3 refuses with
// exactly that message.
TEST_F(SentrelGateTest, SwitchOfTheWrongTypeRefusesWithTheReadsMessage) {
  ASSERT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                               shared::kEnableSentrel, "1"),
            "");
  EXPECT_EQ(ExtractInShop(), shared::kTypeMismatchMessage);
}

// The expected text is what the page source wrote, kNoContext, followed at once by the request
// message for the component and method.
TEST_F(SentrelGateTest, CallingPageUnknownWhileTheSentrelApplies) {
  EXPECT_EQ(Check("List", std::nullopt, shop_ + "/a.zip"),
            std::string(kNoContext) +
                "( Unable to proceed further as calling request object not found. Please free "
                "QelZIP component from Quarnix Sentrel to make List method successfull. )");
}

// This goes through the version of the gate that has no PageSource argument. PageScope gives it a
// calling page only for the block. After the block, the same inputs are refused at step 5. Only
// the end of that reason is checked, because its beginning is whatever RequestPath wrote.
TEST_F(SentrelGateTest, TakesThePageFromTheRequest) {
  const std::string archive = shop_ + "/a.zip";
  const SentrelGateInputs inputs{.component = "QelZIP",
                                 .method = "List",
                                 .paths = {archive, "", nullptr, nullptr},
                                 .policy_files_present = true,
                                 .admin_ini = admin_ini_,
                                 .website_ini = website_ini_};
  std::string reason;
  {
    platform::PageScope page(ShopPage());
    EXPECT_TRUE(SentrelGate(inputs, &reason));
  }
  EXPECT_FALSE(SentrelGate(inputs, &reason));
  EXPECT_TRUE(reason.ends_with(
      "( Unable to proceed further as calling request object not found. Please free QelZIP "
      "component from Quarnix Sentrel to make List method successfull. )"))
      << reason;
}

// Page ownership is a path test that respects letter case: shop2 and SHOP are not inside shop. An
// empty or relative site folder owns nothing. Among duplicate names, the first line whose folder
// holds the page wins, so the shop2 line is skipped here. [Security] must name the component,
// since All there grants nothing. A method list holding All alongside names grants only those
// names. Section and method names ignore case. A site named Path finds its method list in the Path
// section itself.
TEST_F(SentrelGateTest, SiteAndMethodDecisions) {
  struct Case {
    const char* name;
    std::string website_ini;  // the whole file; "" keeps the worked case
    std::string page;
    const char* method;
    std::string expected;
  };
  const std::string a = ComponentRefusal("QelZIP");
  const std::string b_extract = MethodRefusal("Extract", "QelZIP");
  const std::string path_shop = "[Path]\r\nshop=" + shop_ + "\r\n";
  const std::string page = ShopPage();
  const Case cases[] = {
      {"worked case passes", "", page, "Extract", ""},
      {"page in a sibling folder sharing the name's start", "", sites_ + "/shop2/p.asp",
       "Extract", a},
      {"page path in other letter case", "", sites_ + "/SHOP/tools/page.asp", "Extract", a},
      {"page in the site folder itself", "", shop_ + "/index.asp", "Extract", ""},
      {"empty page path", "", "", "Extract", a},
      {"relative page path", "", "sites/shop/page.asp", "Extract", a},
      {"page path climbing", "", shop_ + "/../shop2/page.asp", "Extract", a},
      {"empty WebSite.ini", "[Other]\r\n", page, "Extract", a},
      {"no Path section", "[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All\r\n", page,
       "Extract", a},
      {"empty site path owns nothing",
       "[Path]\r\nall=\r\n[Security]\r\nall=QelZIP\r\n[all]\r\nQelZIP=All\r\n", page, "Extract",
       a},
      {"relative site path owns nothing",
       "[Path]\r\nrel=sites\r\n[Security]\r\nrel=QelZIP\r\n[rel]\r\nQelZIP=All\r\n",
       "sites/shop/p.asp", "Extract", a},
      {"site path with trailing slash",
       "[Path]\r\nshop=" + shop_ + "/\r\n[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All\r\n",
       page, "Extract", ""},
      {"blanks around name and path and lines without equals",
       "[Path]\r\njunk line\r\n  shop  =  " + shop_ +
           "  \r\n[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All\r\n",
       page, "Extract", ""},
      {"duplicate site names: the first owning line wins",
       "[Path]\r\nshop=" + sites_ + "/shop2\r\nshop=" + shop_ +
           "\r\n[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=Extract\r\n",
       page, "Extract", ""},
      {"security lacks the component", path_shop + "[Security]\r\nshop=QelSMTP\r\n[shop]\r\nQelZIP=All\r\n", page, "Extract", a},
      {"security All grants nothing", path_shop + "[Security]\r\nshop=All\r\n[shop]\r\nQelZIP=All\r\n", page, "Extract", a},
      {"no security entry", path_shop + "[shop]\r\nQelZIP=All\r\n", page, "Extract", a},
      {"method list all in lower case", path_shop + "[Security]\r\nshop=qelzip\r\n[shop]\r\nQelZIP=all\r\n", page, "Extract", ""},
      {"All with names grants only the names", path_shop + "[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All, List\r\n", page, "Extract", b_extract},
      {"All with names, named method", path_shop + "[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All, List\r\n", page, "List", ""},
      {"method names compare without case", path_shop + "[Security]\r\nshop=QelZIP\r\n[shop]\r\nqelzip= extract \r\n", page, "Extract", ""},
      {"no method list", path_shop + "[Security]\r\nshop=QelZIP\r\n", page, "Extract", b_extract},
      {"site section name in other case", path_shop + "[Security]\r\nSHOP=QelZIP\r\n[Shop]\r\nQelZIP=Extract\r\n", page, "Extract", ""},
      {"site named Path reads its methods from the Path section",
       "[Path]\r\nPath=" + shop_ + "\r\nQelZIP=Extract\r\n[Security]\r\nPath=QelZIP\r\n", page,
       "Extract", ""},
  };
  // An empty website_ini restores the starting file. Any other value replaces the whole file, so a
  // case can leave out the Path section or the Security section.
  for (const Case& c : cases) {
    if (c.website_ini.empty()) {
      WriteWebSite(kShopSections);
    } else {
      website_ini_ = WriteInstallFile("WebSite.ini", c.website_ini);
    }
    EXPECT_EQ(Check(c.method, c.page, shop_ + "/a.zip", shop_ + "/out"), c.expected) << c.name;
  }
}

// Method All does not skip step 9. The Zip file list is refused at its first entry outside shop,
// naming that entry. A target holding "/.." gets kInvalidPathMessage instead of a path refusal. A
// relative archive is refused. A Delete whose target is root_ is expected to pass.
TEST_F(SentrelGateTest, PathsAreConfinedEvenWithAllMethods) {
  WriteWebSite("[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All\r\n");
  const std::vector<std::string> files = {shop_ + "/f1", sites_ + "/shop2/f2", root_ + "/f3"};
  EXPECT_EQ(Check("Zip", ShopPage(), shop_ + "/new.zip", {}, &files),
            PathRefusal("Zip", "QelZIP", sites_ + "/shop2/f2"));
  EXPECT_EQ(Check("UnZip", ShopPage(), shop_ + "/a.zip", shop_ + "/sub/../../shop2"),
            kInvalidPathMessage);
  EXPECT_EQ(Check("List", ShopPage(), "a.zip"), PathRefusal("List", "QelZIP", "a.zip"));
  EXPECT_EQ(Check("Delete", ShopPage(), shop_ + "/a.zip", root_), "");
}

// shop is written after 10000 other sites and is still found. A page in site9999 is owned by that
// site, which has no [Security] entry, so it is refused at step 7.
TEST_F(SentrelGateTest, FindsItsSiteAmongTenThousand) {
  std::string website = "[Path]\r\n";
  for (int i = 0; i < 10000; ++i) {
    website += "site" + std::to_string(i) + "=" + sites_ + "/site" + std::to_string(i) + "\r\n";
  }
  website += "shop=" + shop_ + "\r\n" + std::string(kShopSections);
  website_ini_ = WriteInstallFile("WebSite.ini", website);
  EXPECT_EQ(ExtractInShop(), "");
  EXPECT_EQ(Check("Extract", sites_ + "/site9999/p.asp", shop_ + "/a.zip", shop_),
            ComponentRefusal("QelZIP"));
}

// No reset is made between calls. A change to the method list, and then to the switch, alters the
// very next result.
TEST_F(SentrelGateTest, ReadsThePolicyAfreshAtEveryCall) {
  EXPECT_EQ(ExtractInShop(), "");
  WriteWebSite("[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=List\r\n");
  EXPECT_EQ(ExtractInShop(), MethodRefusal("Extract", "QelZIP"));
  SetEnableSentrel(0);
  EXPECT_EQ(ExtractInShop(), "");
}

}  // namespace
}  // namespace quarnix::sentrel
