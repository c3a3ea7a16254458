// End to end through the installed programs, as a hosting administrator sets a server up (run
// as root and again as nobody, the hosted site's own user):
// regsvr32 registers QelZIP, quarnix-reg writes the settings, the policy files name two sites,
// and quarnix-asp runs the shipped example pages and pages of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/installed_suite.h"
#include "platform/testing/program_run.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"

namespace quarnix::tools {
namespace {

using quarnix::testing::TempFolder;

using Outcome = quarnix::testing::ProgramOutcome;
using quarnix::testing::ShellQuote;

// Each test starts from a fully set-up server in a fresh folder. QelZIP is registered,
// InstallationPath points at the folder and EnableSentrel is 1. The policy files are written
// there, and the shipped examples are copied into both sites.
class QuarnixAspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected texts below are built from root_, so it holds the folder's canonical path, with
    // symbolic links resolved.
    root_ = std::filesystem::canonical(folder_.path()).string();
    // The C++ literal gives one backslash per level, and ShellQuote keeps the whole key one shell
    // word.
    const std::string vendor = ShellQuote("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix");
    ASSERT_EQ(Run(Program("regsvr32") + " -s " + ShellQuote(quarnix::testing::InstalledPath("DLLs/QelZIP.so"))).status, 0);
    // InstallationPath is the test folder itself, the folder where Admin.ini and WebSite.ini are
    // written below.
    ASSERT_EQ(Run(Program("quarnix-reg") + " add " + vendor +
                  " --value InstallationPath --type REG_SZ --data " + ShellQuote(root_)).status, 0);
    ASSERT_EQ(Run(Program("quarnix-reg") + " add " + vendor +
                  " --value EnableSentrel --type REG_DWORD --data 1").status, 0);
    folder_.WriteFile("Admin.ini", "[Settings]\nInstalled=QelZIP\nApplied=QelZIP\n");
    // shop's QelZIP entry is All and blog's is List. The tests expect shop's pages to zip, list,
    // extract and delete, while Zip from blog is refused.
    folder_.WriteFile("WebSite.ini", "[Path]\nshop=" + root_ + "/sites/shop\nblog=" + root_ +
                                         "/sites/blog\n[Security]\nshop=QelZIP\nblog=QelZIP\n"
                                         "[shop]\nQelZIP=All\n[blog]\nQelZIP=List\n");
    for (const char* site : {"shop", "blog"}) {
      std::filesystem::create_directories(root_ + "/sites/" + site);
      // Each site gets its own copy of the examples, so a page's files lie inside its own site's
      // folder.
      std::filesystem::copy(quarnix::testing::InstalledPath("Examples/ASP/QelZIP"),
                            root_ + "/sites/" + site + "/examples",
                            std::filesystem::copy_options::recursive);
    }
  }

  // Returns the quoted installed path, so a command can be prefixed with variable assignments such
  // as QUARNIX_SCRIPT_TIMEOUT=0.5.
  static std::string Program(const char* name) {
    return ShellQuote(quarnix::testing::InstalledPath(std::string("bin/") + name));
  }

  Outcome Run(const std::string& command_line) {
    return quarnix::testing::RunProgram(folder_, command_line);
  }

  // quarnix-asp on a page below the sites folder, with the rest of the command line as given.
  Outcome Asp(const std::string& page, const std::string& rest = "") {
    // The rest is appended unquoted, so callers quote it or escape shell characters themselves.
    return Run(Program("quarnix-asp") + " " + ShellQuote(root_ + "/sites/" + page) + " " + rest);
  }

  TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
  // Set in SetUp, after folder_ and registry_ exist.
  std::string root_;
};

TEST_F(QuarnixAspTest, TheShippedExamplesRunInASiteThePolicyAllows) {
  const std::string examples = root_ + "/sites/shop/examples";
  // The example pages run in sequence on shared files: zip_folder makes sample.zip, which list,
  // extract and delete then use.
  Outcome outcome = Asp("shop/examples/zip_folder.asp");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Zipped " + examples + "/sample into " + examples + "/sample.zip\n"
                             "IsError: 0\nErrorReason: \n"),
            std::string::npos)
      << outcome.out;

  outcome = Asp("shop/examples/list.asp");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("File\t83\tNo\treadme.txt\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("Dir\t0\tNo\tnotes\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("Entries: 3\nIsError: 0\n"), std::string::npos) << outcome.out;

  outcome = Asp("shop/examples/extract.asp");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("IsError: 0"), std::string::npos) << outcome.out;
  // The extracted readme.txt must match the one that was zipped, byte for byte.
  EXPECT_EQ(folder_.ReadFile("sites/shop/examples/extracted/readme.txt"),
            folder_.ReadFile("sites/shop/examples/sample/readme.txt"));

  outcome = Asp("shop/examples/delete.asp");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("IsError: 0\nErrorReason: \nLeft in the archive:\n  notes\n  readme.txt\n"),
            std::string::npos)
      << outcome.out;

  // A failing call is the page's to report: IsError and ErrorReason, exit status 0.
  outcome = Asp("shop/examples/extract.asp", "--query entry=readme.txt\\&zipfile=missing.zip");
  // In the call above, the backslash keeps the shell from treating & as a separator, so the page
  // gets entry=readme.txt&zipfile=missing.zip. The missing archive is reported in the page's
  // output, and the program still exits 0.
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("IsError: 1\nErrorReason: "), std::string::npos) << outcome.out;
}

// The examples name files beside themselves only: whatever path a visitor sends, in whatever
// parameter, the page refuses it before any component sees it, and nothing of the registry or
// of another folder is shown.
TEST_F(QuarnixAspTest, TheShippedExamplesTakeNoPathFromTheRequest) {
  // Runs zip_folder once so that sample.zip exists for the final check that a proper name still
  // works.
  ASSERT_EQ(Asp("shop/examples/zip_folder.asp").status, 0);
  folder_.WriteFile("sites/shop/secret/a.txt", "secret");
  const std::string registry = registry_.path();
  const struct {
    const char* page;
    const char* parameter;
  } pages[] = {{"list.asp", "zipfile"},   {"extract.asp", "zipfile"}, {"extract.asp", "target"},
               {"delete.asp", "zipfile"}, {"zip_folder.asp", "folder"},
               {"zip_folder.asp", "zipfile"}};
  // These cover relative escapes, both slash styles, an absolute path, the registry file, the
  // page's own folder, a name with a folder and the empty value. All 54 pairings with the six page
  // parameters must be refused.
  const std::string values[] = {"../../../registry.db", registry, "/etc/passwd", "../secret",
                                "..", ".", "sample/readme.txt", "..\\secret", ""};
  for (const auto& page : pages) {
    for (const std::string& value : values) {
      SCOPED_TRACE(std::string(page.page) + " " + page.parameter + "=" + value);
      const Outcome outcome = Asp(std::string("shop/examples/") + page.page,
                                  "--query " + ShellQuote(std::string(page.parameter) + "=" + value));
      // The refusal text is present and IsError is absent, showing the page stopped before using
      // the component.
      EXPECT_NE(outcome.out.find("names a file beside this page"), std::string::npos) << outcome.out;
      EXPECT_EQ(outcome.out.find("IsError"), std::string::npos) << outcome.out;
    }
  }
  // An archive parameter names an archive, never one of the pages beside it.
  const std::string page_before = folder_.ReadFile("sites/shop/examples/list.asp");
  // Each of these exists beside the page but lacks .zip, so zip_folder must refuse it rather than
  // write over it; list.asp is compared afterwards.
  for (const char* name : {"list.asp", "common.inc", "sample"}) {
    SCOPED_TRACE(name);
    const Outcome outcome =
        Asp("shop/examples/zip_folder.asp", "--query " + ShellQuote(std::string("zipfile=") + name));
    EXPECT_NE(outcome.out.find("names a file beside this page: a plain name, without any folder, "
                               "ending in .zip"),
              std::string::npos)
        << outcome.out;
  }
  EXPECT_EQ(folder_.ReadFile("sites/shop/examples/list.asp"), page_before);
  // Nothing was read, written or made outside the examples' folder.
  EXPECT_EQ(folder_.ReadFile("sites/shop/secret/a.txt"), "secret");
  // No archive was made from the secret folder beside examples.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/sites/shop/secret.zip"));
  // A plain name ending in .zip is still accepted and lists the archive made at the start.
  EXPECT_NE(Asp("shop/examples/list.asp", "--query zipfile=sample.zip").out.find("Entries: 3"),
            std::string::npos);
}

TEST_F(QuarnixAspTest, TheSentrelJudgesAPageByItsSite) {
  ASSERT_EQ(Asp("shop/examples/zip_folder.asp").status, 0);
  // An absolute path, so the blog's page names the shop's archive directly.
  const std::string shop_archive = root_ + "/sites/shop/examples/sample.zip";
  // The blog's page reaching into the shop's folder: message C, read from ErrorReason.
  folder_.WriteFile("sites/blog/reach.asp",
                    "<% var zip = Server.CreateObject('QelZIP.ZIP'); zip.ZipFile = '" +
                        shop_archive + "'; zip.List(); %>IsError: <%= zip.IsError %>\n"
                        "ErrorReason: <%= zip.ErrorReason %>\n");
  // The refusal reaches the page through IsError and ErrorReason, and the program itself exits 0.
  Outcome outcome = Asp("blog/reach.asp");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("IsError: 1\nErrorReason: Please contact your hosting "
                             "administrator, as you are not allowed to use List method of QelZIP "
                             "component in " + shop_archive + " path\n"),
            std::string::npos)
      << outcome.out;
  // The shop's own page on the same archive, and the blog on a method it may not call.
  outcome = Asp("shop/examples/list.asp");
  // The same List on the same archive succeeds from a page of the shop.
  EXPECT_NE(outcome.out.find("Entries: 3\nIsError: 0\n"), std::string::npos) << outcome.out;
  // blog's own copy of zip_folder works in blog's folder, yet Zip is refused, and that message
  // carries no path.
  outcome = Asp("blog/examples/zip_folder.asp");
  EXPECT_NE(outcome.out.find("ErrorReason: Please contact your hosting administrator, as you are "
                             "not allowed to use Zip method of QelZIP component\n"),
            std::string::npos)
      << outcome.out;
}

TEST_F(QuarnixAspTest, ExitStatusesAndMessages) {
  folder_.WriteFile("sites/shop/broken.asp", "<p>\n<% var s = 'open; %>");
  folder_.WriteFile("sites/shop/vb.asp", "<%@ Language=\"VBScript\" %>\n<% x = 1 %>");
  folder_.WriteFile("sites/shop/ends.asp", "a<% Response.End() %>b");
  // The x written before the endless loop still reaches standard output when the time limit stops
  // the page.
  folder_.WriteFile("sites/shop/loop.asp", "x\n<% var n = 0; while (true) { n++; } %>");
  folder_.WriteFile("sites/shop/null.asp",
                    "<% var zip = Server.CreateObject('QelZIP.ZIP'); zip.ZipFile = null; %>"
                    "<%= zip.IsError %>|<%= zip.ErrorReason %>");
  folder_.WriteFile("sites/shop/query.asp", "<%= Request.QueryString('a') %>|<%= Request.Form('b') %>");
  folder_.WriteFile("sites/shop/unregistered.asp", "<% Server.CreateObject('QelMissing.Thing'); %>");
  const std::string page = root_ + "/sites/shop/";
  // The installation folder is the canonical parent of bin, as printed in the regsvr32 hint.
  const std::string installation =
      std::filesystem::canonical(quarnix::testing::InstalledPath("bin")).parent_path().string();
  struct Case {
    const char* name;
    std::string command;
    int status;
    std::string out;
    std::string err;  // the start of standard error
  };
  const std::string asp = Program("quarnix-asp");
  // Options may come before or after the page, and + in a url-encoded value becomes a space, so
  // a=x+y reads "x y". A QUARNIX_SCRIPT_TIMEOUT that is not a positive number is a usage error
  // with status 2, found before the page runs.
  const Case cases[] = {
      {"syntax error", asp + " " + ShellQuote(page + "broken.asp"), 1, "",
       page + "broken.asp:2: SyntaxError: unterminated string\n"},
      {"VBScript", asp + " " + ShellQuote(page + "vb.asp"), 1, "",
       page + "vb.asp:1: VBScript pages are not supported; write the page in JScript\n"},
      {"null to a text property", asp + " " + ShellQuote(page + "null.asp"), 0,
       "0|Invalid value, or property not set", ""},
      {"Response.End", asp + " " + ShellQuote(page + "ends.asp"), 0, "a", ""},
      {"query and form", asp + " --form b=2 " + ShellQuote(page + "query.asp") + " --query 'a=x+y'", 0,
       "x y|2", ""},
      {"runaway page", "QUARNIX_SCRIPT_TIMEOUT=0.5 " + asp + " " + ShellQuote(page + "loop.asp"), 1,
       "x\n",
       page + "loop.asp:2: Script timed out: the page ran longer than its limit of 0.5 seconds"},
      {"missing page", asp + " " + ShellQuote(page + "none.asp"), 1, "",
       page + "none.asp: the page cannot be read: The system cannot find the file specified.\n"},
      {"unregistered component", asp + " " + ShellQuote(page + "unregistered.asp"), 1, "",
       page + "unregistered.asp:1: Server.CreateObject Failed for \"QelMissing.Thing\": Invalid class "
              "string (\"QelMissing.Thing\" is not registered; to register its library, run: "
              "regsvr32 " + installation + "/DLLs/QelMissing.so) (0x800401f3)\n"},
      {"no page", asp, 2, "", "quarnix-asp: no page given\nusage: quarnix-asp PAGE"},
      {"unknown option", asp + " --bogus " + ShellQuote(page + "ends.asp"), 2, "",
       "quarnix-asp: unknown option --bogus\n"},
      {"option without value", asp + " " + ShellQuote(page + "ends.asp") + " --query", 2, "",
       "quarnix-asp: --query needs a value\n"},
      {"bad time limit", "QUARNIX_SCRIPT_TIMEOUT=soon " + asp + " " + ShellQuote(page + "ends.asp"), 2,
       "", "quarnix-asp: QUARNIX_SCRIPT_TIMEOUT must be a positive number of seconds"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.command);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, c.out) << c.name;
    // Only the start of standard error is compared, so whatever follows the expected text, such as
    // the rest of the synopsis, is not checked.
    EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err) << c.name;
  }
}

}  // namespace
}  // namespace quarnix::tools
