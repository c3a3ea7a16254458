// The Sentrel in QelZIP's operations, as a hosted site's script meets it: the ZIP object made
// with CreateObject and called by name while a page runs, and the qelzip program with and
// without --page. Two sites: shop may use List and Extract of QelZIP, other may use all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/request/object_context.h"
#include "platform/testing/folder_flipper.h"
#include "sentrel/refusal_messages.h"
#include "shared/testing/installation_fixture.h"
#include "zip_component/testing/script_zip.h"
#include "zip_engine/test_archive.h"

namespace quarnix::qelzip {
namespace {

namespace fs = std::filesystem;
using automation::CallResult;
using automation::S_OK;
using automation::Variant;
using sentrel::ComponentRefusal;
using sentrel::kInvalidPathMessage;
using sentrel::MethodRefusal;
using sentrel::PathRefusal;
using quarnix::testing::ProgramOutcome;
using quarnix::testing::ShellQuote;
using testing::ScriptZip;

// Lists QelZIP both as installed and as applied. The step that drops it from Applied shows that
// its calls then pass without a check.
constexpr char kAdminIni[] = "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelZIP\r\n";
// What a script sees when it calls List outside any page, after the system's error text.
std::string NoPageTail(std::string_view method) {
  // Built with an empty page, the form a call outside any page receives after the system's own
  // text, so callers compare only the end.
  return sentrel::RequestRefusal("", "QelZIP", method);
}

class PermissionStepTest : public shared::testing::InstallationFixture {
 protected:
  // Every test starts with the component registered, two sites each with an archive and an out
  // folder, both policy files installed and the Sentrel switched on.
  void SetUp() override {
    // Registers the component so scripts can create the ZIP object by name.
    ASSERT_EQ(testing::CallServerExport("DllRegisterServer"), S_OK);
    shop_ = MakeSite("shop");
    other_ = MakeSite("other");
    fs::create_directories(shop_ + "/out");
    fs::create_directories(other_ + "/out");
    WriteSiteFile("shop/a.zip", zip::testing::BuildArchive({{"a.txt", "alpha"}}));
    WriteSiteFile("other/b.zip", zip::testing::BuildArchive({{"b.txt", "beta"}}));
    WriteInstallFile("Admin.ini", kAdminIni);
    // shop may call only List and Extract of QelZIP, and other may call all of it. [Path] gives
    // each site the folder its paths must stay in, as the refusals for the other site's folder
    // show.
    WriteInstallFile("WebSite.ini", "[Path]\r\nshop=" + shop_ + "\r\nother=" + other_ +
                                        "\r\n[Security]\r\nshop=QelZIP\r\nother=QelZIP\r\n"
                                        "[shop]\r\nQelZIP=List,Extract\r\n[other]\r\nQelZIP=All\r\n");
    // 1 switches the Sentrel on; a later step shows that 65536 lets calls through.
    SetEnableSentrel(1);
  }

  std::string ShopPage() const { return shop_ + "/tools/page.asp"; }
  std::string Read(const std::string& path) const { return temp_.ReadFile(Relative(path)); }
  // Assumes the path starts with root_ and a slash, and drops both to get the name temp_ reads.
  std::string Relative(const std::string& path) const { return path.substr(root_.size() + 1); }

  std::string shop_;
  std::string other_;
};

// One script call: the properties a script sets, the page it runs as (none: outside any page).
struct Call {
  const char* name;
  // nullopt makes no PageScope, so the call runs outside any page.
  std::optional<std::string> page;
  const char* method;
  std::string zip_file;
  std::string target;
  std::vector<std::string> added;
  std::string expected_reason;  // "" for a call that passes
};

CallResult RunCall(const Call& call, ScriptZip& zip) {
  std::optional<platform::PageScope> page;
  // The scope lasts until RunCall returns, so setting the properties and the call itself all run
  // as this page.
  if (call.page) page.emplace(*call.page);
  zip.Put("ZipFile", call.zip_file);
  // An empty target leaves TargetPath unset.
  if (!call.target.empty()) zip.Put("TargetPath", call.target);
  // Each item goes through Add, as a script would do, before the method is called by name.
  for (const std::string& item : call.added) zip.Call("Add", {Variant(item)});
  return zip.Call(call.method);
}

TEST_F(PermissionStepTest, SitesCallThroughTheComponentByName) {
  const std::string shop_zip = shop_ + "/a.zip";
  const std::string other_zip = other_ + "/b.zip";
  const std::string shop_page = ShopPage();
  // Each refused row breaks one rule: a method missing from the site's list, an archive or target
  // in the other site's folder, /.. in a path, or a page of no registered site.
  const Call calls[] = {
      {"List in the site's own folder", shop_page, "List", shop_zip, "", {}, ""},
      {"Extract into the site's own folder", shop_page, "Extract", shop_zip, shop_ + "/out",
       {"a.txt"}, ""},
      {"ZipFile with blanks is trimmed before the gate", shop_page, "List",
       "  " + shop_zip + "\t", "", {}, ""},
      {"method the site may not call", shop_page, "UnZip", shop_zip, shop_ + "/out", {},
       MethodRefusal("UnZip", "QelZIP")},
      {"archive in the other site's folder", shop_page, "List", other_zip, "", {},
       PathRefusal("List", "QelZIP", other_zip)},
      {"target in the other site's folder", shop_page, "Extract", shop_zip, other_ + "/out",
       {"a.txt"}, PathRefusal("Extract", "QelZIP", other_ + "/out")},
      {"archive path climbing with /..", shop_page, "List", shop_ + "/out/../a.zip", "", {},
       std::string(kInvalidPathMessage)},
      {"the other site in its own folder", other_ + "/p.asp", "List", other_zip, "", {}, ""},
      {"page of no registered site", sites_ + "/unknown/p.asp", "List", shop_zip, "", {},
       ComponentRefusal("QelZIP")},
  };
  for (const Call& call : calls) {
    ScriptZip zip;
    const CallResult result = RunCall(call, zip);
    // A refusal is still a completed script call with S_OK; it shows only through IsError and
    // ErrorReason.
    EXPECT_EQ(result.hr, S_OK) << call.name;
    if (call.expected_reason.empty()) {
      EXPECT_EQ(zip.IsError(), 0) << call.name << ": " << zip.ErrorReason();
    } else {
      EXPECT_EQ(zip.IsError(), 1) << call.name;
      EXPECT_EQ(zip.ErrorReason(), call.expected_reason) << call.name;
    }
  }
  // Only the allowed Extract wrote anything: the Extract refused for other's out folder left
  // nothing there.
  EXPECT_EQ(Read(shop_ + "/out/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(other_ + "/out/a.txt"));
}

TEST_F(PermissionStepTest, OutsideAnyPageTheSentrelRefusesWithTheRequestMessage) {
  ScriptZip zip;
  const CallResult result = RunCall({"no page", std::nullopt, "List", shop_ + "/a.zip", "", {}, ""}, zip);
  EXPECT_EQ(zip.IsError(), 1);
  const std::string reason = zip.ErrorReason();
  // The reason ends with the request message, and being longer proves the system's text came
  // before it.
  EXPECT_TRUE(reason.ends_with(NoPageTail("List"))) << reason;
  EXPECT_GT(reason.size(), NoPageTail("List").size()) << "the system's text comes first";
  // List's result on refusal is an object reference holding null.
  EXPECT_EQ(result.value.type(), automation::VT_DISPATCH);
  EXPECT_EQ(result.value.dispatch(), nullptr);
}

TEST_F(PermissionStepTest, RefusedCallsLeaveEveryArchiveAsItWas) {
  const std::string shop_zip = shop_ + "/a.zip";
  const std::string other_zip = other_ + "/b.zip";
  // Read before the refused calls, so a change of any byte fails the comparisons at the end.
  const std::string shop_before = Read(shop_zip);
  const std::string other_before = Read(other_zip);
  const std::string shop_file = temp_.WriteFile("sites/shop/new.txt", "new");
  // The first three rows are refused for the method, since shop may not Zip or Delete. The rest
  // run as other, which may call everything, and are refused for the shop's path, whether archive,
  // added file or target.
  const Call refused[] = {
      {"Zip into a new archive", ShopPage(), "Zip", shop_ + "/new.zip", "", {shop_file},
       MethodRefusal("Zip", "QelZIP")},
      {"Zip adding to the site's archive", ShopPage(), "Zip", shop_zip, "", {shop_file},
       MethodRefusal("Zip", "QelZIP")},
      {"Delete from the site's archive", ShopPage(), "Delete", shop_zip, "", {"a.txt"},
       MethodRefusal("Delete", "QelZIP")},
      {"Delete from the other site's archive", other_ + "/p.asp", "Delete", shop_zip, "",
       {"a.txt"}, PathRefusal("Delete", "QelZIP", shop_zip)},
      {"Zip over the shop's archive from the other site", other_ + "/p.asp", "Zip", shop_zip,
       "", {other_ + "/b.zip"}, PathRefusal("Zip", "QelZIP", shop_zip)},
      {"Zip with a file of the shop from the other site", other_ + "/p.asp", "Zip", other_zip,
       "", {shop_file}, PathRefusal("Zip", "QelZIP", shop_file)},
      {"UnZip of the other site's archive", other_ + "/p.asp", "UnZip", other_zip,
       shop_ + "/out", {}, PathRefusal("UnZip", "QelZIP", shop_ + "/out")},
  };
  for (const Call& call : refused) {
    ScriptZip zip;
    const CallResult result = RunCall(call, zip);
    EXPECT_EQ(zip.IsError(), 1) << call.name;
    EXPECT_EQ(zip.ErrorReason(), call.expected_reason) << call.name;
    // UnZip returns a collection too, so its refusal must give the same null object reference as
    // List's.
    if (std::string_view(call.method) == "UnZip") {
      EXPECT_EQ(result.value.type(), automation::VT_DISPATCH) << call.name;
      EXPECT_EQ(result.value.dispatch(), nullptr) << call.name;
    }
  }
  // No archive appeared, changed or was extracted: every refusal came before the engine touched a
  // file.
  EXPECT_FALSE(fs::exists(shop_ + "/new.zip"));
  EXPECT_EQ(Read(shop_zip), shop_before);
  EXPECT_EQ(Read(other_zip), other_before);
  EXPECT_FALSE(fs::exists(shop_ + "/out/b.txt"));
}

TEST_F(PermissionStepTest, ArgumentChecksRunBeforeTheDecision) {
  const std::string shop_zip = shop_ + "/a.zip";
  // Every row would also be refused by the gate, for the method, the other site's folder, a target
  // outside the site or the missing page. Yet the argument message comes back, which shows the
  // checks run first.
  const Call calls[] = {
      {"blank ZipFile", ShopPage(), "Zip", "   ", "", {}, "Please specify the valid ZIP file name"},
      {"missing file on a site that may not Zip", ShopPage(), "Zip", shop_ + "/new.zip", "",
       {shop_ + "/missing.txt"},
       "Please specify the valid " + shop_ + "/missing.txt file name to be zipped"},
      {"missing target outside the site", ShopPage(), "Extract", shop_zip, root_ + "/nowhere",
       {}, "Please specify the valid target path to unzip"},
      {"missing archive in the other site", ShopPage(), "List", other_ + "/none.zip", "", {},
       "Please specify the valid ZIP file name"},
      {"blank ZipFile outside any page", std::nullopt, "List", " ", "", {},
       "Please specify the valid ZIP file name"},
  };
  for (const Call& call : calls) {
    ScriptZip zip;
    // The call's result is not examined; only the object's error state matters here.
    RunCall(call, zip);
    EXPECT_EQ(zip.IsError(), 1) << call.name;
    EXPECT_EQ(zip.ErrorReason(), call.expected_reason) << call.name;
  }
}

// The lookup runs at every operation and the gate reads everything afresh, so one object
// follows each change of the policy from its next call on.
TEST_F(PermissionStepTest, EveryCallLooksThePolicyUpAfresh) {
  ScriptZip zip;
  // Lasts for every step, so each List runs as a shop page.
  platform::PageScope page(ShopPage());
  // The archive lies in the other site's folder, so each List is refused while the policy is in
  // force.
  zip.Put("ZipFile", other_ + "/b.zip");
  const std::string refused = PathRefusal("List", "QelZIP", other_ + "/b.zip");
  struct Step {
    const char* name;
    std::function<void()> change;
    std::string expected_reason;  // "" for a pass
  };
  // Kept to restore the file word for word after it is removed.
  const std::string website = Read(install_ + "/WebSite.ini");
  const Step steps[] = {
      {"policy in force", [] {}, refused},
      {"WebSite.ini missing", [&] { fs::remove(install_ + "/WebSite.ini"); }, ""},
      {"WebSite.ini back", [&] { WriteInstallFile("WebSite.ini", website); }, refused},
      {"Admin.ini missing", [&] { fs::remove(install_ + "/Admin.ini"); }, ""},
      {"Admin.ini back", [&] { WriteInstallFile("Admin.ini", kAdminIni); }, refused},
      {"switch 65536", [] { SetEnableSentrel(65536); }, ""},
      {"switch 1", [] { SetEnableSentrel(1); }, refused},
      {"QelZIP taken out of Applied",
       [&] { WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n"); }, ""},
      {"InstallationPath elsewhere", [&] {
         // Admin.ini is restored in the same step, so only the moved installation path explains
         // the pass.
         WriteInstallFile("Admin.ini", kAdminIni);
         SetInstallationPath(root_ + "/none");
       }, ""},
      {"InstallationPath back", [&] { SetInstallationPath(install_); }, refused},
  };
  // The last refusal seen, to show that a pass does not clear ErrorReason.
  std::string last_reason;
  for (const Step& step : steps) {
    step.change();
    const CallResult result = zip.Call("List");
    EXPECT_EQ(result.hr, S_OK) << step.name;
    if (step.expected_reason.empty()) {
      EXPECT_EQ(zip.IsError(), 0) << step.name << ": " << zip.ErrorReason();
      // A passing List returns a collection object.
      EXPECT_NE(result.value.dispatch(), nullptr) << step.name;
      // A pass leaves the last refusal where it was.
      EXPECT_EQ(zip.ErrorReason(), last_reason) << step.name;
    } else {
      EXPECT_EQ(zip.IsError(), 1) << step.name;
      EXPECT_EQ(zip.ErrorReason(), step.expected_reason) << step.name;
      last_reason = step.expected_reason;
    }
  }
}

// The same decisions through the qelzip program, which creates the object by its ProgID and
// runs the call as the page given with --page, or outside any page without it.
// The other site's customer swaps a folder of its own for a link to the shop's folder, over and
// over, while its pages zip from it, unzip into it and create archives in it: whatever the
// Sentrel judged, the engine never writes into the shop's folder nor reads from it.
TEST_F(PermissionStepTest, AFolderSwappedForALinkNeverLeadsTheEngineOutOfTheSite) {
  // The shop's content, which must never show up in the other site's files.
  WriteSiteFile("shop/data.txt", "the shop's data");
  WriteSiteFile("other/flip/data.txt", "own data");
  // Unzipped into the swapped folder each round; its entry must never reach the shop.
  WriteSiteFile("other/planted.zip", zip::testing::BuildArchive({{"planted.txt", "planted"}}));
  // Already sorted, to match the sorted listing taken at the end.
  const std::vector<std::string> shop_before = {"a.zip", "data.txt", "out"};
  const std::string page = other_ + "/p.asp";
  // Keeps swapping other's flip folder with a link to the shop's folder until Stop; swaps() counts
  // how often it did.
  quarnix::testing::FolderFlipper flipper(other_ + "/flip", "../shop");
  // Many rounds give the swaps many chances to land between the Sentrel's decision and the engine
  // opening a file.
  for (int i = 0; i < 150; ++i) {
    const Call calls[] = {
        {"zip from the folder", page, "Zip", other_ + "/taken.zip", "", {other_ + "/flip/data.txt"}, ""},
        {"create in the folder", page, "Zip", other_ + "/flip/new.zip", "", {other_ + "/p.asp"}, ""},
        {"unzip into the folder", page, "UnZip", other_ + "/planted.zip", other_ + "/flip", {}, ""},
    };
    for (const Call& call : calls) {
      ScriptZip zip;
      // Outcomes are ignored: a call may pass or fail depending on where a swap lands, and only
      // the files left behind are judged.
      RunCall(call, zip);
    }
    // What was taken is the site's own file or nothing.
    ScriptZip check;
    // Unzipping taken.zip into other's out shows what the first Zip read from the flip folder.
    const Call unzip_taken = {"unzip what was taken", page, "UnZip", other_ + "/taken.zip",
                              other_ + "/out", {}, ""};
    RunCall(unzip_taken, check);
    // Missing when no data.txt was zipped; when present, it must hold other's own data.
    if (fs::exists(other_ + "/out/data.txt")) {
      ASSERT_EQ(Read(other_ + "/out/data.txt"), "own data") << "read the shop's file";
    }
  }
  flipper.Stop();
  // Without a single swap the test would prove nothing.
  EXPECT_GT(flipper.swaps(), 0);
  std::vector<std::string> shop_now;
  for (const auto& entry : fs::directory_iterator(shop_)) {
    shop_now.push_back(entry.path().filename().string());
  }
  std::sort(shop_now.begin(), shop_now.end());
  EXPECT_EQ(shop_now, shop_before);
  // planted.txt never reached the shop's out folder.
  EXPECT_TRUE(fs::is_empty(shop_ + "/out"));
  EXPECT_EQ(Read(shop_ + "/data.txt"), "the shop's data");
}

TEST_F(PermissionStepTest, QelzipRunsItsCallAsThePageItIsGiven) {
  const std::string shop_zip = shop_ + "/a.zip";
  const std::string other_zip = other_ + "/b.zip";
  // Prefix that makes each call run as a page of the shop site.
  const std::string as_shop = "--page " + ShellQuote(ShopPage()) + " ";
  struct Case {
    const char* name;
    std::string arguments;
    int status;
    std::string out;
    std::string err;  // for status 1: ErrorReason and a line break
  };
  // A pass prints one tab-separated line per item with status 0. A refusal prints nothing on
  // stdout, exits 1 and writes ErrorReason to stderr.
  const Case cases[] = {
      {"allowed from a page of the site", as_shop + "list --zipfile " + ShellQuote(shop_zip), 0,
       "a.txt\tFile\t5\t\tNo\n", ""},
      {"refused for its method", as_shop + "delete --zipfile " + ShellQuote(shop_zip) + " --add a.txt",
       1, "", MethodRefusal("Delete", "QelZIP") + "\n"},
      {"refused for the other site's folder", as_shop + "list --zipfile " + ShellQuote(other_zip),
       1, "", PathRefusal("List", "QelZIP", other_zip) + "\n"},
      {"refused for /..", as_shop + "list --zipfile " + ShellQuote(shop_ + "/../other/b.zip"), 1, "",
       std::string(kInvalidPathMessage) + "\n"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = testing::RunQelzip(temp_, c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
  }

  // Without --page the program is outside any page and gets the request message after the system's
  // text.
  const ProgramOutcome no_page =
      testing::RunQelzip(temp_, "list --zipfile " + ShellQuote(shop_zip));
  EXPECT_EQ(no_page.status, 1);
  EXPECT_TRUE(no_page.err.ends_with(NoPageTail("List") + "\n")) << no_page.err;

  // With WebSite.ini gone the bypass is set, so even the other site's archive is listed without a
  // page.
  fs::remove(install_ + "/WebSite.ini");
  const ProgramOutcome bypassed =
      testing::RunQelzip(temp_, "list --zipfile " + ShellQuote(other_zip));
  EXPECT_EQ(bypassed.status, 0) << bypassed.err;
  EXPECT_EQ(bypassed.out, "b.txt\tFile\t4\t\tNo\n");
}

}  // namespace
}  // namespace quarnix::qelzip
