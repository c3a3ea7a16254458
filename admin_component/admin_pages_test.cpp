// End to end through the installed programs: QelQuarnixBox and QelZIP registered by regsvr32,
// the settings written by quarnix-reg, and administration pages run by quarnix-asp, the
// shipped Admin/index.asp among them. Each test has an installation folder of its own (its
// InstallationPath), with the installed pages copied into its Admin folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "admin_component/testing/installed_admin.h"
#include "platform/testing/program_run.h"

namespace quarnix::admin {
namespace {

using quarnix::testing::ProgramOutcome;
using quarnix::testing::ShellQuote;

// Matched inside longer lines: the outside page's lines carry it right after ": 1 " (IsError then
// ErrorReason), and the index page shows it after "Login failed: ".
constexpr char kGateRefusal[] = "Sorry, as you are not allowed to use Quarnix Sentrel component";

// Calls every QuarnixBox method once, each with arguments its own check would pass, and
// writes "Name: IsError ErrorReason" for each.
constexpr char kEveryMethodPage[] = R"(<%@ Language="JScript" %><%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
var calls = [
  ["Login", function () { box.Login("x"); }],
  ["ChangePassword", function () { box.ChangePassword("x", "y"); }],
  ["ChangePasswordEx", function () { box.ChangePasswordEx("kept"); }],
  ["GetRegVal", function () { box.GetRegVal("", "InstallationPath", "String"); }],
  ["GetRegValEx", function () { box.GetRegValEx("", "InstallationPath", "String"); }],
  ["SetRegVal", function () { box.SetRegVal("\\Pages", "Name", "String", "x"); }],
  ["SetRegValEx", function () { box.SetRegValEx("\\Pages", "Name", "BINARY", "x"); }],
  ["CreateRegKey", function () { box.CreateRegKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Pages"); }],
  ["DeleteRegKey", function () { box.DeleteRegKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Pages"); }],
  ["ReturnValues", function () { box.ReturnValues("Admin.ini", "Settings", "Installed"); }],
  ["GetAllSectionKeys", function () { box.GetAllSectionKeys("Admin.ini", "Settings"); }],
  ["ReturnValue", function () { box.ReturnValue("Admin.ini", "Settings", "Installed"); }],
  ["ReturnKey", function () { box.ReturnKey("WebSite.ini", "Path", "/srv"); }],
  ["Write", function () { box.Write("Admin.ini", "Pages", "Key", "x", 0); }],
  ["Delete", function () { box.Delete("Admin.ini", "Pages", "Key"); }],
  ["DeleteSection", function () { box.DeleteSection("Admin.ini", "Pages"); }],
  ["Insert", function () { box.Insert(Server.MapPath("scratch.txt"), "x", "<", ">"); }],
  ["UniqueFileName", function () { box.UniqueFileName(Server.MapPath("scratch.txt"), 0); }],
  ["SetServiceStatus", function () { box.SetServiceStatus("QelSMTP", "Start"); }],
  ["SetServiceStartup", function () { box.SetServiceStartup("QelSMTP", "Manual"); }],
  ["GetServiceStatus", function () { box.GetServiceStatus("QelSMTP"); }],
  ["GetServiceStartup", function () { box.GetServiceStartup("QelSMTP"); }],
  ["GetSMTP", function () { box.GetSMTP("First"); }],
  ["GetDNS", function () { box.GetDNS(); }],
  ["VerifySMTP", function () { box.VerifySMTP("127.0.0.1:1"); }],
  ["VerifyDNS", function () { box.VerifyDNS("127.0.0.1", 1); }]
];
for (var i = 0; i < calls.length; i++) {
  calls[i][1]();
  Response.Write(calls[i][0] + ": " + box.IsError + " " + box.ErrorReason + "\n");
}
%>)";

// Logs in with Old, changes it to New, then logs in with New and with Old.
constexpr char kAccountPage[] = R"(<%@ Language="JScript" %><%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
var oldPassword = String(Request.Form("Old"));
var newPassword = String(Request.Form("New"));
function Report(step) { Response.Write(step + ": " + box.IsError + (box.IsError ? " " + box.ErrorReason : "") + "\n"); }
box.Login(oldPassword); Report("login");
box.ChangePassword(oldPassword, newPassword); Report("change");
box.Login(newPassword); Report("login with the new password");
box.Login(oldPassword); Report("login with the old password");
%>)";

// Gives a site every QelZIP method.
constexpr char kPolicyPage[] = R"(<%@ Language="JScript" %><%
var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
box.Write("WebSite.ini", String(Request.Form("Site")), "QelZIP", "all methods", 0);
Response.Write("Write: " + box.IsError + "\n");
var methods = box.ReturnValues("WebSite.ini", String(Request.Form("Site")), "QelZIP");
Response.Write("QelZIP=" + methods.Item(1).Value + " (" + methods.Count + ")\n");
%>)";

// A site's page that unzips its own archive.
constexpr char kUnzipPage[] = R"(<%@ Language="JScript" %><%
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Server.MapPath("posts.zip");
zip.TargetPath = Server.MapPath("out");
zip.UnZip();
Response.Write("UnZip: " + zip.IsError + " " + zip.ErrorReason + "\n");
%>)";

// Adds to the installed-admin fixture a policy for one site, shop, and a Page helper that runs one
// page under the installation folder through quarnix-asp.
class AdminPagesTest : public admin::testing::InstalledAdminTest {
 protected:
  void SetUp() override {
    InstalledAdminTest::SetUp();
    // After a fatal failure in the base SetUp, nothing is written into an installation that was
    // not fully prepared.
    if (HasFatalFailure()) return;
    folder_.WriteFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelZIP\r\n");
    // The site shop lives in sites/shop, may use QelZIP, and its own section allows only List, so
    // a shop page calling UnZip is refused until the policy is rewritten.
    folder_.WriteFile("WebSite.ini", "[Path]\r\nshop=" + root_ + "/sites/shop\r\n"
                                     "[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=List\r\n");
    // The out folder is the TargetPath of the unzip page; it exists before any page runs, so a
    // successful UnZip has somewhere to write.
    std::filesystem::create_directories(root_ + "/sites/shop/out");
  }
  // quarnix-asp on the page below the installation folder, with its form.
  ProgramOutcome Page(const std::string& page, const std::string& form = "") {
    // The whole line goes to Run as one shell command, so every path is quoted.
    std::string line = Program("quarnix-asp") + " " + ShellQuote(root_ + "/" + page);
    // An empty form adds no --form at all, so the page sees no posted fields; the form-only run of
    // the index page depends on this.
    if (!form.empty()) line += " --form " + ShellQuote(form);
    ProgramOutcome outcome = Run(line);
    // EXPECT rather than ASSERT: the outcome is still returned for the caller's own checks, and a
    // non-zero status reports the page and its error output.
    EXPECT_EQ(outcome.status, 0) << page << ": " << outcome.err;
    return outcome;
  }
};

TEST_F(AdminPagesTest, TheIndexPageLogsTheAdministratorIn) {
  StorePassword("Harbour 7");
  struct Case {
    const char* form;
    const char* shown;
  };
  // In a posted form "+" is a space, so only the first case sends the stored "Harbour 7"; the
  // second differs only in its first letter's case, the third is empty.
  const Case cases[] = {
      {"LoginPassword=Harbour+7", "<p id=\"outcome\">Login succeeded.</p>"},
      {"LoginPassword=harbour+7", "<p id=\"outcome\">Login failed: Invalid login password</p>"},
      {"LoginPassword=", "<p id=\"outcome\">Login failed: Invalid login password</p>"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = Page("Admin/index.asp", c.form);
    EXPECT_NE(outcome.out.find(c.shown), std::string::npos) << c.form << "\n" << outcome.out;
    // Checked on every answer, the failures too: the stored password's text never appears in the
    // page.
    EXPECT_EQ(outcome.out.find("Harbour"), std::string::npos);  // never shown back
  }
  // Without a posted form the page shows only the login form, with no outcome paragraph.
  const ProgramOutcome form_only = Page("Admin/index.asp");
  EXPECT_EQ(form_only.out.find("outcome"), std::string::npos);
  EXPECT_NE(form_only.out.find("name=\"LoginPassword\""), std::string::npos);
}

TEST_F(AdminPagesTest, AnAdministrationPageLogsInChangesThePasswordAndLogsInAgain) {
  StorePassword("first secret");
  folder_.WriteFile("Admin/act_account.asp", kAccountPage);
  // Old is "first secret" and New is "second secret"; after the change the old password must fail
  // with IsError 1 and its reason, while the other three steps report 0.
  const ProgramOutcome outcome = Page("Admin/act_account.asp", "Old=first+secret&New=second+secret");
  EXPECT_EQ(outcome.out,
            "login: 0\nchange: 0\nlogin with the new password: 0\n"
            "login with the old password: 1 Invalid login password\n");
  // A separate quarnix-asp run, so the new password is shown to last beyond the page that set it.
  EXPECT_NE(Page("Admin/index.asp", "LoginPassword=second+secret").out.find("Login succeeded."),
            std::string::npos);
}

TEST_F(AdminPagesTest, TheSamePagesOutsideTheAdminFolderAreRefusedOnEveryMember) {
  StorePassword("x");
  folder_.WriteFile("Admin/act_every.asp", kEveryMethodPage);
  // Same page text in both folders: only where the page lives differs between the refused run and
  // the admitted one.
  folder_.WriteFile("sites/shop/act_every.asp", kEveryMethodPage);
  // The shop copy of index.asp is used further on, so it and its include are copied out of the
  // installed Admin folder.
  for (const char* file : {"index.asp", "admin.inc"}) {
    std::filesystem::copy_file(root_ + "/Admin/" + file, root_ + "/sites/shop/" + file);
  }

  // In the admitted run Login("x") comes before ChangePasswordEx("kept"), so the login uses the
  // stored password and afterwards the password is "kept".
  const ProgramOutcome inside = Page("Admin/act_every.asp");
  const ProgramOutcome outside = Page("sites/shop/act_every.asp");
  int lines = 0;
  // Counts the output lines; when the last line lacks a newline, find returns npos and start jumps
  // to the end, so that line is still checked once.
  for (std::size_t start = 0; start < outside.out.size(); ++lines) {
    const std::size_t end = outside.out.find('\n', start);
    const std::string line = outside.out.substr(start, end - start);
    EXPECT_NE(line.find(std::string(": 1 ") + kGateRefusal), std::string::npos) << line;
    start = end == std::string::npos ? outside.out.size() : end + 1;
  }
  // 26 is the number of calls in the every-method page, one output line each; empty output gives 0
  // and fails here.
  EXPECT_EQ(lines, 26);
  EXPECT_EQ(inside.out.find(kGateRefusal), std::string::npos) << inside.out;
  EXPECT_NE(inside.out.find("Login: 0 \n"), std::string::npos) << inside.out;

  // Even with the password that is now stored, the shop copy of the login page is refused by the
  // gate.
  EXPECT_NE(Page("sites/shop/index.asp", "LoginPassword=kept").out.find(
                std::string("Login failed: ") + kGateRefusal),
            std::string::npos);
  // The refused ChangePasswordEx changed nothing; the admitted one did.
  EXPECT_NE(Page("Admin/index.asp", "LoginPassword=kept").out.find("Login succeeded."),
            std::string::npos);
}

TEST_F(AdminPagesTest, APolicyWrittenThroughTheComponentAllowsARefusedQelZipCall) {
  folder_.WriteFile("sites/shop/post.txt", "Post\n");
  // Run through the shell in the site's folder, so the archive holds post.txt under that plain
  // name.
  ASSERT_EQ(Run("cd " + ShellQuote(root_ + "/sites/shop") + " && zip -q posts.zip post.txt").status, 0);
  folder_.WriteFile("sites/shop/unzip.asp", kUnzipPage);
  folder_.WriteFile("Admin/act_policy.asp", kPolicyPage);

  // Refused because the shop section allows List only.
  const ProgramOutcome refused = Page("sites/shop/unzip.asp");
  EXPECT_NE(refused.out.find("UnZip: 1 Please contact your hosting administrator, as you are not "
                             "allowed to use UnZip method of QelZIP component"),
            std::string::npos)
      << refused.out;
  // The page writes "all methods", yet the read-back must be "All" with exactly one value.
  EXPECT_EQ(Page("Admin/act_policy.asp", "Site=shop").out, "Write: 0\nQelZIP=All (1)\n");
  // With the rewritten policy the same page passes, with an empty ErrorReason.
  EXPECT_EQ(Page("sites/shop/unzip.asp").out, "UnZip: 0 \n");
  // The file unpacked into out matches the one that was zipped, byte for byte.
  EXPECT_EQ(folder_.ReadFile("sites/shop/out/post.txt"), "Post\n");
}

}  // namespace
}  // namespace quarnix::admin
