// The administration pages served by quarnix-web from the installation's Admin folder (the
// QuarnixAdmin virtual directory), driven over HTTP as a browser would: the login, the session
// check on every page, the token on every act_ page, a site added and allowed List only (a
// QelZIP page of that site is then refused for Zip and allowed for List), name and folder
// clashes reported, everything echoed HTML-encoded, the password changed, the log-out (after
// which the old cookie opens nothing), and the mail page's buttons. The login, token and
// encoding checks run once more behind nginx in front of quarnix-fcgi.
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "admin_component/testing/installed_admin.h"
#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/testing/front_ends.h"
#include "platform/testing/installed_suite.h"
#include "platform/testing/loopback_server.h"
#include "platform/testing/program_run.h"
#include "platform/testing/scratch_supervisor.h"
#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"
#include "shared/registry_store.h"
#include "shared/server_probes.h"
#include "shared/vendor_key.h"

namespace quarnix {
namespace {

using quarnix::testing::InstalledPath;
using quarnix::testing::ShellQuote;

constexpr const char* kZipPage =
    "<% var zip = Server.CreateObject('QelZIP.ZIP'); zip.ZipFile = Server.MapPath('a.zip');"
    " if (Request.QueryString('op') == 'zip') { zip.CreateNew = 1; zip.AddFolder(Server.MapPath('in'));"
    " zip.Zip(); } else { zip.List(); } %><%= zip.IsError %>:<%= zip.ErrorReason %>";

class AdminSiteTest : public admin::testing::InstalledAdminTest {
 protected:
  void SetUp() override {
    InstalledAdminTest::SetUp();
    if (HasFatalFailure()) return;
    folder_.WriteFile("Admin.ini",
                      "[Settings]\r\nInstalled=QelZIP\r\nApplied=QelZIP\r\n"
                      "[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n");
    folder_.WriteFile("WebSite.ini", "[Path]\r\nshop=" + root_ + "/sites/shop\r\n"
                                     "[Security]\r\nshop=QelZIP\r\n[shop]\r\nQelZIP=All\r\n");
    folder_.WriteFile("WebServer.ini", "[Sites]\nblog.example=" + root_ + "/sites/blog\n"
                                       "[VirtualDirectories]\nQuarnixAdmin=" + root_ + "/Admin\n");
    folder_.WriteFile("sites/blog/zip.asp", kZipPage);
    folder_.WriteFile("sites/blog/in/a.txt", "a");
    folder_.WriteFile("sites/shop/index.htm", "shop");
    StorePassword("Harbour 7");
    // Started as root, the server becomes nobody, who must read and write the installation.
    if (geteuid() == 0) {
      ASSERT_EQ(Run("chown -R nobody " + ShellQuote(root_)).status, 0);
      chmod(folder_.path().c_str(), 0755);
    }
    StartServer();
    if (HasFatalFailure()) return;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    // A start-mode change waits until runsvdir has seen it, which it looks for every 5 s.
    client_->set_read_timeout(60, 0);
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    responder_.reset();
    InstalledAdminTest::TearDown();
  }
  // The server the visitor talks to, in server_: quarnix-web serving the installation, with
  // the options `extra`.
  virtual void StartServer(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {InstalledPath("bin/quarnix-web"), "--listen",
                                          "127.0.0.1:0", "--installation", root_};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    server_ = std::make_unique<quarnix::testing::ServerProcess>(
        arguments, std::vector<std::string>{}, root_ + "/server.log");
  }
  // The log of the server that runs the pages, in the installation folder.
  virtual const char* LogName() const { return "server.log"; }
  // Starts the servers again with the options `extra` and the environment `environment`
  // ("NAME=value"), for the visitor to talk to afresh.
  void RestartServer(const std::vector<std::string>& extra,
                     const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    client_.reset();
    server_.reset();
    responder_.reset();
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    StartServer(extra);
    for (const auto& [name, value] : environment) unsetenv(name.c_str());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(60, 0);
    cookie_.clear();
  }

  // What holds behind every front end; see the tests of the same names.
  void ExpectPagesNeedTheLoginAndActionsTheToken();
  void ExpectEverySourceAPagePrintsIsEncoded();
  void ExpectACookieReplayedAfterTheLogOutOpensNothing();
  void ExpectAnonymousRequestsStartNoSession();
  void ExpectAPlantedSessionIsNotTheLogin();
  void ExpectWrongPasswordsAreThrottledAndLogged();
  void ExpectTheExamplesTakeNoPathFromTheRequest();

  // A request with the visitor's session cookie, which the first answer gives.
  httplib::Result Get(const std::string& page) {
    httplib::Result result = client_->Get(page, {{"Cookie", cookie_}});
    Remember(result);
    return result;
  }
  // A page of a hosted site, whose cookies are that site's own.
  std::string SiteBody(const std::string& page, const std::string& host) {
    const httplib::Result result = client_->Get(page, {{"Host", host}});
    return result ? result->body : "no answer";
  }
  httplib::Result Post(const std::string& page, const std::string& form) {
    httplib::Result result =
        client_->Post(page, {{"Cookie", cookie_}}, form, "application/x-www-form-urlencoded");
    Remember(result);
    return result;
  }
  void Remember(const httplib::Result& result) {
    if (!result) return;
    const std::string set = result->get_header_value("Set-Cookie");
    if (set.rfind("QUARNIXSESSIONID=", 0) == 0) cookie_ = set.substr(0, set.find(';'));
  }
  // The token the page's forms carry.
  static std::string TokenOf(const std::string& page) {
    const std::string marker = "name=\"Token\" value=\"";
    const std::size_t at = page.find(marker);
    return at == std::string::npos ? "" : page.substr(at + marker.size(), 32);
  }
  std::string LogIn(const std::string& password) {
    const auto login = Post("/QuarnixAdmin/index.asp", "LoginPassword=" + password);
    EXPECT_TRUE(login && login->status == 302) << (login ? login->body : "no answer");
    const auto sites = Get("/QuarnixAdmin/dsp_sites.asp");
    EXPECT_TRUE(sites && sites->status == 200);
    return sites ? TokenOf(sites->body) : "";
  }
  // The notice the page shows, above its form or beside a field.
  std::string Notice(const std::string& page) {
    const auto shown = Get(page);
    return shown ? Shown(shown->body, "notice") : "";
  }

  // The page with id `id` on the page: what it shows.
  static std::string Shown(const std::string& page, const std::string& id) {
    const std::size_t at = page.find("id=\"" + id + "\"");
    if (at == std::string::npos) return "";
    const std::size_t start = page.find('>', at) + 1;
    return page.substr(start, page.find('<', start) - start);
  }
  // The stand-in mail service QelSMTP, running under `supervisor`, as the pages' mail service.
  void SuperviseMailService(quarnix::testing::ScratchSupervisor* supervisor) {
    supervisor->AddService("QelSMTP", quarnix::testing::kRunsUntilStopped, true, false);
    supervisor->Start();
    for (const auto& [name, value] :
         {std::pair{shared::kServiceDefinitionsFolder, supervisor->definitions()},
          std::pair{shared::kSupervisedServicesFolder, supervisor->supervised()}}) {
      ASSERT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name,
                                                   value), "");
    }
    // The server's pages run as nobody when the test runs as root: they control the service.
    if (geteuid() == 0) {
      ASSERT_EQ(Run("chown -R nobody " + ShellQuote(supervisor->definitions()) + " " +
                    ShellQuote(supervisor->supervised()) + " " + ShellQuote(root_)).status, 0);
      ASSERT_EQ(Run("chmod o+x " + ShellQuote(supervisor->definitions() + "/..")).status, 0);
    }
  }

  // Sends the mail page's form `form` with the token; the mail page the visitor is sent back to.
  std::string PostMailAction(const std::string& token, const std::string& form) {
    const auto done = Post("/QuarnixAdmin/act_mail.asp", "Token=" + token + "&" + form);
    EXPECT_TRUE(done && done->status == 302);
    const auto page = Get("/QuarnixAdmin/dsp_mail.asp");
    return page ? page->body : "";
  }
  // What the mail page shows as the service's status once it is `wanted`, or after 10 s.
  std::string AwaitStatus(const std::string& wanted) {
    std::string status;
    for (int i = 0; i < 40 && status != wanted; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const auto page = Get("/QuarnixAdmin/dsp_mail.asp");
      status = page ? Shown(page->body, "service-status") : "";
    }
    return status;
  }

  std::unique_ptr<quarnix::testing::ServerProcess> responder_;  // behind a front end only
  std::unique_ptr<quarnix::testing::ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
  std::string cookie_;
};

// The same installation behind nginx, with the shipped configuration, in front of quarnix-fcgi.
class AdminBehindNginxTest : public AdminSiteTest {
 protected:
  void StartServer(const std::vector<std::string>& extra = {}) override {
    const int fastcgi_port = quarnix::testing::FreeLoopbackPort();
    std::vector<std::string> arguments = {InstalledPath("bin/quarnix-fcgi"), "--listen",
                                          "127.0.0.1:" + std::to_string(fastcgi_port),
                                          "--installation", root_};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    responder_ = std::make_unique<quarnix::testing::ServerProcess>(
        arguments, root_ + "/responder.log", fastcgi_port);
    server_ = quarnix::testing::StartNginxFront(root_ + "/nginx", fastcgi_port);
  }
  const char* LogName() const override { return "responder.log"; }
};

void AdminSiteTest::ExpectPagesNeedTheLoginAndActionsTheToken() {
  for (const char* page : {"dsp_sites.asp", "dsp_site.asp?name=shop", "dsp_site_remove.asp?name=shop",
                           "dsp_sentrel.asp", "dsp_mail.asp", "dsp_updates.asp", "dsp_password.asp",
                           "act_site.asp"}) {
    SCOPED_TRACE(page);
    const auto answer = Get(std::string("/QuarnixAdmin/") + page);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(answer->get_header_value("Location"), "index.asp");
  }
  const auto wrong = Post("/QuarnixAdmin/index.asp", "LoginPassword=harbour+7");
  ASSERT_TRUE(wrong);
  EXPECT_NE(wrong->body.find("Login failed: Invalid login password"), std::string::npos);
  const std::string token = LogIn("Harbour+7");
  ASSERT_EQ(token.size(), 32u);
  // Without the token, with a wrong one, or as a GET: refused, nothing written.
  const std::string site = "IsNew=1&SiteName=evil&SitePath=" + root_ + "/sites/evil";
  for (const std::string& form : {site, site + "&Token=0123456789abcdef0123456789abcdef"}) {
    const auto refused = Post("/QuarnixAdmin/act_site.asp", form);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
  }
  EXPECT_EQ(Get("/QuarnixAdmin/act_site.asp?" + site + "&Token=" + token)->status, 403);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini").find("evil"), std::string::npos);
  // A cookie made up by a visitor is no session with a login.
  cookie_ = "QUARNIXSESSIONID=00000000000000000000000000000000";
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 302);
}

TEST_F(AdminSiteTest, PagesNeedTheLoginAndActionsTheToken) {
  ExpectPagesNeedTheLoginAndActionsTheToken();
}
TEST_F(AdminBehindNginxTest, PagesNeedTheLoginAndActionsTheToken) {
  ExpectPagesNeedTheLoginAndActionsTheToken();
}

// Anonymous requests to every administration page, a wrong password included, start no
// session: with room for two sessions, one per client address, the administrator still logs in
// after them. A second session from the same address is refused, so one address never holds
// the whole limit.
void AdminSiteTest::ExpectAnonymousRequestsStartNoSession() {
  RestartServer({"--max-sessions", "2"});
  for (int round = 0; round < 10; ++round) {
    for (const char* page : {"index.asp", "dsp_sites.asp", "dsp_password.asp", "act_site.asp",
                             "act_logout.asp"}) {
      SCOPED_TRACE(page);
      const auto answer = client_->Get(std::string("/QuarnixAdmin/") + page);
      ASSERT_TRUE(answer);
      EXPECT_NE(answer->status, 503);
      EXPECT_EQ(answer->get_header_value("Set-Cookie"), "");
    }
  }
  const auto wrong = client_->Post("/QuarnixAdmin/index.asp", "LoginPassword=wrong",
                                   "application/x-www-form-urlencoded");
  ASSERT_TRUE(wrong);
  EXPECT_NE(wrong->body.find("Login failed: Invalid login password"), std::string::npos);
  EXPECT_EQ(wrong->get_header_value("Set-Cookie"), "");
  EXPECT_EQ(LogIn("Harbour+7").size(), 32u);
  const std::string first = cookie_;
  cookie_.clear();
  const auto second = Post("/QuarnixAdmin/index.asp", "LoginPassword=Harbour+7");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 503);
  cookie_ = first;
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 200);
}

TEST_F(AdminSiteTest, AnonymousRequestsStartNoSession) { ExpectAnonymousRequestsStartNoSession(); }
TEST_F(AdminBehindNginxTest, AnonymousRequestsStartNoSession) {
  ExpectAnonymousRequestsStartNoSession();
}

// A session identifier planted in the administrator's browser before the login (here a live
// one, taken from an earlier login) does not carry the new login: the login answers with a new
// identifier, and the planted one opens nothing afterwards.
void AdminSiteTest::ExpectAPlantedSessionIsNotTheLogin() {
  ASSERT_EQ(LogIn("Harbour+7").size(), 32u);
  const std::string planted = cookie_;
  const auto login = Post("/QuarnixAdmin/index.asp", "LoginPassword=Harbour+7");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 302);
  EXPECT_NE(cookie_, planted);
  EXPECT_NE(login->get_header_value("Set-Cookie").find("; HttpOnly; SameSite=Strict"),
            std::string::npos);
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 200);
  const std::string renewed = cookie_;
  cookie_ = planted;
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 302);
  cookie_ = renewed;
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 200);
}

TEST_F(AdminSiteTest, APlantedSessionIsNotTheLogin) { ExpectAPlantedSessionIsNotTheLogin(); }
TEST_F(AdminBehindNginxTest, APlantedSessionIsNotTheLogin) { ExpectAPlantedSessionIsNotTheLogin(); }

// Wrong passwords from one address: each logged with the address, and past the lockout the
// right password too is refused at once with the time left.
void AdminSiteTest::ExpectWrongPasswordsAreThrottledAndLogged() {
  RestartServer({}, {{"QUARNIX_LOGIN_LOCKOUT_FAILURES", "2"}});
  for (int i = 0; i < 2; ++i) {
    const auto wrong = Post("/QuarnixAdmin/index.asp", "LoginPassword=wrong");
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->body.find("Login failed: Invalid login password"), std::string::npos);
  }
  const auto refused = Post("/QuarnixAdmin/index.asp", "LoginPassword=Harbour+7");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  EXPECT_NE(refused->body.find("Login failed: Too many wrong passwords from your address: try "
                               "again in "),
            std::string::npos)
      << refused->body;
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 302);
  const std::string log = folder_.ReadFile(LogName());
  EXPECT_NE(log.find("QelQuarnixBox: wrong administrator password from 127.0.0.1 (1 in a row)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("QelQuarnixBox: wrong administrator password from 127.0.0.1 (2 in a row; "
                     "next try in 900 s)\n"),
            std::string::npos)
      << log;
}

TEST_F(AdminSiteTest, WrongPasswordsAreThrottledAndLogged) {
  ExpectWrongPasswordsAreThrottledAndLogged();
}
TEST_F(AdminBehindNginxTest, WrongPasswordsAreThrottledAndLogged) {
  ExpectWrongPasswordsAreThrottledAndLogged();
}

// The shipped examples, installed into a site: a visitor's path beyond their folder (the
// registry above all) is refused before anything is opened.
void AdminSiteTest::ExpectTheExamplesTakeNoPathFromTheRequest() {
  std::filesystem::copy(InstalledPath("Examples/ASP/QelZIP"), root_ + "/sites/blog/examples",
                        std::filesystem::copy_options::recursive);
  if (geteuid() == 0) ASSERT_EQ(Run("chown -R nobody " + ShellQuote(root_ + "/sites")).status, 0);
  const std::string registry = root_ + "/registry.db";
  const std::string queries[] = {"list.asp?zipfile=../../../registry.db",
                                 "list.asp?zipfile=" + registry,
                                 "list.asp?zipfile=..%2F..%2F..%2Fregistry.db",
                                 "extract.asp?target=%2Ftmp",
                                 "zip_folder.asp?folder=..%2F..%2F..&zipfile=all.zip",
                                 "delete.asp?zipfile=%2Fetc%2Fpasswd"};
  for (const std::string& query : queries) {
    SCOPED_TRACE(query);
    const auto answer = client_->Get("/examples/" + query, {{"Host", "blog.example"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_NE(answer->body.find("names a file beside this page"), std::string::npos)
        << answer->body;
    EXPECT_EQ(answer->body.find("SQLite"), std::string::npos);
    EXPECT_EQ(answer->body.find("IsError"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ + "/sites/blog/examples/all.zip"));
}

TEST_F(AdminSiteTest, TheExamplesTakeNoPathFromTheRequest) {
  ExpectTheExamplesTakeNoPathFromTheRequest();
}
TEST_F(AdminBehindNginxTest, TheExamplesTakeNoPathFromTheRequest) {
  ExpectTheExamplesTakeNoPathFromTheRequest();
}

TEST_F(AdminSiteTest, AddsASiteAllowedListOnlyAndTheSentrelHoldsItToThat) {
  std::string token = LogIn("Harbour+7");
  const std::string add = "/QuarnixAdmin/act_site.asp";
  folder_.WriteFile("sites/shop/blog/index.htm", "");
  folder_.WriteFile("sites/other/index.htm", "");
  // A folder inside another site's, then a taken name: WriteChecked's messages are shown on
  // the form, beside the field.
  ASSERT_EQ(Post(add, "Token=" + token + "&IsNew=1&SiteName=blog&SitePath=" + root_ +
                          "/sites/shop/blog")->status, 302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_site.asp"),
            "WebSite.ini could not be written: Path for the Quarnix Sentrel blog conflict with "
            "Quarnix Sentrel shop, please supply a different path");
  ASSERT_EQ(Post(add, "Token=" + token + "&IsNew=1&SiteName=shop&SitePath=" + root_ +
                          "/sites/other")->status, 302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_site.asp"),
            "WebSite.ini could not be written: Quarnix Sentrel with name shop already exist, "
            "please supply another name");

  ASSERT_EQ(Post(add, "Token=" + token + "&IsNew=1&SiteName=blog&SitePath=" + root_ +
                          "/sites/blog&Components=QelZIP&Methods_QelZIP=List")->status, 302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_sites.asp"), "The site blog is added.");
  const std::string policy = folder_.ReadFile("WebSite.ini");
  EXPECT_NE(policy.find("blog=" + root_ + "/sites/blog"), std::string::npos) << policy;
  EXPECT_NE(policy.find("[blog]\r\nQelZIP=List"), std::string::npos) << policy;

  EXPECT_EQ(SiteBody("/zip.asp?op=zip", "blog.example"),
            "1:Please contact your hosting administrator, as you are not allowed to use Zip "
            "method of QelZIP component");
  // List passes the Sentrel; the archive is only missing.
  EXPECT_EQ(SiteBody("/zip.asp", "blog.example"), "1:Please specify the valid ZIP file name");

  // Allowing Zip as well lets the page make the archive, which List then reads.
  ASSERT_EQ(Post(add, "Token=" + token + "&IsNew=0&SiteName=blog&SitePath=" + root_ +
                          "/sites/blog&Components=QelZIP&Methods_QelZIP=List&Methods_QelZIP=Zip")
                ->status, 302);
  EXPECT_EQ(SiteBody("/zip.asp?op=zip", "blog.example"), "0:");
  EXPECT_EQ(SiteBody("/zip.asp", "blog.example"), "0:");

  // Removing the site, once confirmed, takes all three of its entries.
  ASSERT_EQ(Post("/QuarnixAdmin/act_site_delete.asp",
                 "Token=" + token + "&SiteName=blog&Confirm=1")->status, 302);
  EXPECT_EQ(folder_.ReadFile("WebSite.ini").find("blog"), std::string::npos);
}

TEST_F(AdminSiteTest, EverythingEchoedIsEncoded) {
  const std::string token = LogIn("Harbour+7");
  folder_.WriteFile("sites/\"><img src=x>/index.htm", "");
  ASSERT_EQ(Post("/QuarnixAdmin/act_site.asp",
                 "Token=" + token + "&IsNew=1&SiteName=%3Cscript%3Ealert(1)%3C%2Fscript%3E"
                 "&SitePath=" + root_ + "%2Fsites%2F%22%3E%3Cimg+src%3Dx%3E")->status, 302);
  for (const char* page : {"dsp_sites.asp", "dsp_site.asp?name=%3Cscript%3Ealert(1)%3C%2Fscript%3E",
                           "dsp_site_remove.asp?name=%3Cscript%3Ealert(1)%3C%2Fscript%3E"}) {
    SCOPED_TRACE(page);
    const auto sites = Get(std::string("/QuarnixAdmin/") + page);
    ASSERT_TRUE(sites);
    EXPECT_EQ(sites->body.find("<script>"), std::string::npos);
    EXPECT_EQ(sites->body.find("<img"), std::string::npos);
    EXPECT_NE(sites->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(sites->body.find("/sites/&quot;&gt;&lt;img src=x&gt;"), std::string::npos);
  }
}

// Markup planted in every source a page prints (the policy files, the update notices, the mail
// settings, a notice naming a site) reaches each page HTML-encoded, never as markup.
void AdminSiteTest::ExpectEverySourceAPagePrintsIsEncoded() {
  // No "=" in it: it also names INI keys.
  const auto tag = [](const char* id) { return std::string("<i>\"") + id + "\"</i>"; };
  folder_.WriteFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP," + tag("component") +
                                     "\r\nApplied=QelZIP\r\n[AllMethods]\r\nQelZIP=List," +
                                     tag("method") + "\r\n[Updates]\r\nQelZIP=" + tag("update") +
                                     "\r\n[NewComponents]\r\n" + tag("new") + "=" +
                                     tag("notice") + "\r\n");
  folder_.WriteFile("WebSite.ini", "[Path]\r\n" + tag("site") + "=/srv/" + tag("folder") +
                                       "\r\n" + tag("gone") + "=/srv/gone\r\n");
  for (const auto& [name, value] :
       {std::pair{shared::kMailServersInfo, tag("smtp1") + ";" + tag("smtp2") + ";" + tag("smtp3")},
        std::pair{shared::kDnsServer, tag("dns")}}) {
    ASSERT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name,
                                                 value), "");
  }
  const std::string token = LogIn("Harbour+7");
  // A notice that names the site it removed.
  ASSERT_EQ(Post("/QuarnixAdmin/act_site_delete.asp",
                 "Token=" + token + "&SiteName=%3Ci%3E%22gone%22%3C%2Fi%3E&Confirm=1")->status, 302);
  const struct {
    const char* page;
    const char* id;
  } cases[] = {
      {"dsp_sites.asp", "gone"},      {"dsp_sites.asp", "site"},   {"dsp_sites.asp", "folder"},
      {"dsp_site.asp", "component"},  {"dsp_site.asp", "method"},  {"dsp_sentrel.asp", "component"},
      {"dsp_updates.asp", "update"},  {"dsp_updates.asp", "new"},  {"dsp_updates.asp", "notice"},
      {"dsp_mail.asp", "smtp1"},      {"dsp_mail.asp", "smtp2"},   {"dsp_mail.asp", "smtp3"},
      {"dsp_mail.asp", "dns"},
  };
  std::map<std::string, std::string> pages;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.id);
    if (pages.count(c.page) == 0) {
      const auto shown = Get(std::string("/QuarnixAdmin/") + c.page);
      ASSERT_TRUE(shown);
      pages[c.page] = shown->body;
    }
    const std::string& body = pages[c.page];
    EXPECT_EQ(body.find(tag(c.id)), std::string::npos);
    EXPECT_NE(body.find(std::string("&lt;i&gt;&quot;") + c.id + "&quot;&lt;/i&gt;"),
              std::string::npos)
        << body;
  }
}

TEST_F(AdminSiteTest, EverySourceAPagePrintsIsEncoded) { ExpectEverySourceAPagePrintsIsEncoded(); }
TEST_F(AdminBehindNginxTest, EverySourceAPagePrintsIsEncoded) {
  ExpectEverySourceAPagePrintsIsEncoded();
}

// A session cookie taken from a logged-in visitor opens nothing once that visitor logged out,
// not even with the session's token.
void AdminSiteTest::ExpectACookieReplayedAfterTheLogOutOpensNothing() {
  const std::string token = LogIn("Harbour+7");
  const std::string stolen = cookie_;
  ASSERT_EQ(Post("/QuarnixAdmin/act_logout.asp", "Token=" + token)->status, 302);
  cookie_ = stolen;
  const auto page = Get("/QuarnixAdmin/dsp_sites.asp");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 302);
  cookie_ = stolen;
  const auto action = Post("/QuarnixAdmin/act_site.asp", "Token=" + token +
                                                            "&IsNew=1&SiteName=evil&SitePath=" +
                                                            root_ + "/sites/evil");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->status, 302);
  EXPECT_EQ(action->get_header_value("Location"), "index.asp");
  EXPECT_EQ(folder_.ReadFile("WebSite.ini").find("evil"), std::string::npos);
}

TEST_F(AdminSiteTest, ACookieReplayedAfterTheLogOutOpensNothing) {
  ExpectACookieReplayedAfterTheLogOutOpensNothing();
}
TEST_F(AdminBehindNginxTest, ACookieReplayedAfterTheLogOutOpensNothing) {
  ExpectACookieReplayedAfterTheLogOutOpensNothing();
}

TEST_F(AdminSiteTest, ChangesThePasswordAndLogsOut) {
  std::string token = LogIn("Harbour+7");
  ASSERT_EQ(Post("/QuarnixAdmin/act_password.asp",
                 "Token=" + token + "&OldPassword=wrong&NewPassword=b&ConfirmPassword=b")->status,
            302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_password.asp"), "Invalid old login password");
  ASSERT_EQ(Post("/QuarnixAdmin/act_password.asp",
                 "Token=" + token +
                     "&OldPassword=Harbour+7&NewPassword=Tide+9&ConfirmPassword=Tide+9")->status,
            302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_password.asp"), "The password is changed.");
  for (const char* page : {"dsp_sites.asp", "dsp_site.asp", "dsp_site.asp?name=shop",
                           "dsp_site_remove.asp?name=shop", "dsp_sentrel.asp", "dsp_mail.asp",
                           "dsp_updates.asp", "dsp_password.asp"}) {
    SCOPED_TRACE(page);
    const auto shown = Get(std::string("/QuarnixAdmin/") + page);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    // Nothing before the document type, not even the shared include's line break.
    EXPECT_EQ(shown->body.rfind("<!DOCTYPE html>", 0), 0u) << shown->body.substr(0, 40);
  }
  const auto out = Post("/QuarnixAdmin/act_logout.asp", "Token=" + token);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, 302);
  EXPECT_EQ(Get("/QuarnixAdmin/dsp_sites.asp")->status, 302);
  cookie_.clear();
  EXPECT_FALSE(LogIn("Tide+9").empty());
}

// A new password the setup page would refuse (an empty one locked the administrator out) is
// refused, with the reason beside the new password's field, and the old one still logs in.
TEST_F(AdminSiteTest, RefusesANewPasswordTooShortOrTooLongBesideItsField) {
  const std::string token = LogIn("Harbour+7");
  const std::string too_long(256, 'x');
  const struct {
    const char* name;
    std::string password;
    const char* reason;
  } cases[] = {
      {"empty", "", "Password's length must be greater or equal to 4 characters"},
      {"three characters", "abc", "Password's length must be greater or equal to 4 characters"},
      {"256 characters", too_long, "Password's length must be less or equal to 255 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Post("/QuarnixAdmin/act_password.asp",
                   "Token=" + token + "&OldPassword=Harbour+7&NewPassword=" + c.password +
                       "&ConfirmPassword=" + c.password)->status, 302);
    const auto page = Get("/QuarnixAdmin/dsp_password.asp");
    ASSERT_TRUE(page);
    EXPECT_EQ(Shown(page->body, "notice"), c.reason);
    // Beside the field: after the new password's box, before its repetition's.
    const std::size_t notice = page->body.find("id=\"notice\"");
    EXPECT_LT(page->body.find("name=\"NewPassword\""), notice);
    EXPECT_GT(page->body.find("name=\"ConfirmPassword\""), notice);
  }
  cookie_.clear();
  EXPECT_FALSE(LogIn("Harbour+7").empty());
}

// The site form refuses the names WebSite.ini keeps for itself and folders that are not
// existing absolute folders, beside the field, keeping what was typed; a write the component
// refuses says which file and why.
TEST_F(AdminSiteTest, SiteFormRefusesReservedNamesAndBadFoldersAndNamesTheFileOfAFailedWrite) {
  const std::string token = LogIn("Harbour+7");
  const std::string blog = root_ + "/sites/blog";
  const std::string before = folder_.ReadFile("WebSite.ini");
  const struct {
    const char* name;
    std::string form;
    std::string notice;
  } cases[] = {
      {"site Path", "SiteName=Path&SitePath=" + blog,
       "Quarnix Sentrel with name Path is reserved by WebSite.ini, please supply another name"},
      {"site security", "SiteName=security&SitePath=" + blog,
       "Quarnix Sentrel with name security is reserved by WebSite.ini, please supply another name"},
      {"relative folder", "SiteName=rel&SitePath=relative%2Fpath",
       "Path for the Quarnix Sentrel rel must be an absolute folder path without &quot;.&quot; "
       "or &quot;..&quot; parts, please supply a different path"},
      {"parent folder", "SiteName=up&SitePath=..%2Fetc",
       "Path for the Quarnix Sentrel up must be an absolute folder path without &quot;.&quot; "
       "or &quot;..&quot; parts, please supply a different path"},
      {"missing folder", "SiteName=gone&SitePath=" + root_ + "/sites/gone",
       "Path for the Quarnix Sentrel gone names no existing folder, please supply a different "
       "path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Post("/QuarnixAdmin/act_site.asp", "Token=" + token + "&IsNew=1&" + c.form)->status,
              302);
    const auto form = Get("/QuarnixAdmin/dsp_site.asp");
    ASSERT_TRUE(form);
    EXPECT_EQ(Shown(form->body, "notice"), "WebSite.ini could not be written: " + c.notice);
    EXPECT_NE(form->body.find("name=\"SiteName\" value=\"" + c.form.substr(9, c.form.find('&') - 9)),
              std::string::npos);
    EXPECT_EQ(folder_.ReadFile("WebSite.ini"), before);
  }
  // Removing "Path" as a site would take every site's folder with it.
  ASSERT_EQ(Post("/QuarnixAdmin/act_site_delete.asp", "Token=" + token + "&SiteName=Path&Confirm=1")
                ->status, 302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_sites.asp"),
            "WebSite.ini could not be written: Section Path of WebSite.ini holds every Quarnix "
            "Sentrel's entry and is not removed");
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), before);

  // A policy file the server may not write: the notice names it.
  ASSERT_EQ(chmod((root_ + "/WebSite.ini").c_str(), 0444), 0);
  ASSERT_EQ(Post("/QuarnixAdmin/act_site.asp",
                 "Token=" + token + "&IsNew=1&SiteName=blog&SitePath=" + blog)->status, 302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_site.asp"),
            "WebSite.ini could not be written: Access is denied.");
  EXPECT_EQ(folder_.ReadFile("WebSite.ini"), before);
}

// A thousand sites: the overview shows them a page at a time, sorted by name, with their
// folders, host names, components and methods; the search finds a site by any of those but
// the methods; removing a site asks first, and only the confirmation removes it.
TEST_F(AdminSiteTest, AThousandSitesAreSearchedPagedAndRemovedOnlyOnceConfirmed) {
  std::string paths = "[Path]\r\n";
  std::string security = "[Security]\r\n";
  std::string methods;
  for (int i = 999; i >= 0; --i) {  // stored backwards: the overview sorts them
    char name[16];
    std::snprintf(name, sizeof name, "site%04d", i);
    paths += std::string(name) + "=" + root_ + "/sites/" + name + "\r\n";
    if (i % 2 == 0) security += std::string(name) + "=QelZIP\r\n";
    if (i % 100 == 2) methods += "[" + std::string(name) + "]\r\nQelZIP=List,Zip\r\n";
  }
  folder_.WriteFile("WebSite.ini", paths + security + methods);
  folder_.WriteFile("WebServer.ini", "[Sites]\nwww.site0502.example=" + root_ +
                                         "/sites/site0502/\nshop.example=" + root_ +
                                         "/sites/site0502/shop\n"
                                         "[VirtualDirectories]\nQuarnixAdmin=" + root_ + "/Admin\n");
  const std::string token = LogIn("Harbour+7");
  const auto page = [&](const std::string& query) {
    const auto shown = Get("/QuarnixAdmin/dsp_sites.asp" + query);
    return shown ? shown->body : "";
  };
  const auto listed = [](const std::string& body, const char* name) {
    return body.find(std::string("class=\"site-name\">") + name + "</a>") != std::string::npos;
  };
  const struct {
    const char* query;
    const char* summary;
    const char* first;  // the first and last site shown
    const char* last;
    const char* page_of;  // "" when everything fits on one page
  } cases[] = {
      {"", "Sites 1 to 25 of 1000.", "site0000", "site0024", "Page 1 of 40"},
      {"?page=2", "Sites 26 to 50 of 1000.", "site0025", "site0049", "Page 2 of 40"},
      {"?page=40", "Sites 976 to 1000 of 1000.", "site0975", "site0999", "Page 40 of 40"},
      {"?page=4000", "Sites 976 to 1000 of 1000.", "site0975", "site0999", "Page 40 of 40"},
      {"?page=x", "Sites 1 to 25 of 1000.", "site0000", "site0024", "Page 1 of 40"},
      {"?q=SITE0777", "Sites 1 to 1 of 1 matching &quot;SITE0777&quot; (1000 in all).", "site0777",
       "site0777", ""},
      {"?q=site07", "Sites 1 to 25 of 100 matching &quot;site07&quot; (1000 in all).", "site0700",
       "site0724", "Page 1 of 4"},
      {"?q=site07&page=4", "Sites 76 to 100 of 100 matching &quot;site07&quot; (1000 in all).",
       "site0775", "site0799", "Page 4 of 4"},
      {"?q=shop.example", "Sites 1 to 1 of 1 matching &quot;shop.example&quot; (1000 in all).",
       "site0502", "site0502", ""},
      {"?q=qelzip", "Sites 1 to 25 of 500 matching &quot;qelzip&quot; (1000 in all).", "site0000",
       "site0048", "Page 1 of 20"},
      {"?q=%2Fsites%2Fsite0999", "Sites 1 to 1 of 1 matching &quot;/sites/site0999&quot; (1000 in all).",
       "site0999", "site0999", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const std::string body = page(c.query);
    EXPECT_EQ(Shown(body, "summary"), c.summary);
    EXPECT_TRUE(listed(body, c.first));
    EXPECT_TRUE(listed(body, c.last));
    EXPECT_EQ(Shown(body, "page-of"), c.page_of);
  }
  EXPECT_EQ(Shown(page("?q=nothing%20like%20it"), "summary"),
            "No site matches &quot;nothing like it&quot;.");
  // One row: its folder, both host names, its component and its methods.
  const std::string row = page("?q=site0502");
  for (const std::string& cell :
       {"<td data-label=\"Folder\">" + root_ + "/sites/site0502</td>",
        std::string("<td data-label=\"Host names\">www.site0502.example, shop.example</td>"),
        std::string("<td data-label=\"Components\">QelZIP</td>"),
        std::string("<td data-label=\"Methods\">QelZIP: List, Zip</td>")}) {
    EXPECT_NE(row.find(cell), std::string::npos) << cell << "\n" << row;
  }

  // The site's page: Save and Remove look different, and Remove only leads to the question.
  const auto site = Get("/QuarnixAdmin/dsp_site.asp?name=site0502");
  ASSERT_TRUE(site);
  EXPECT_NE(site->body.find("<button type=\"submit\" class=\"primary\">Save changes</button>"),
            std::string::npos);
  EXPECT_NE(site->body.find("<a class=\"button danger\" id=\"remove-site\" "
                            "href=\"dsp_site_remove.asp?name=site0502\">"),
            std::string::npos);
  // Sent without the confirmation, the removal asks first and removes nothing.
  const auto unconfirmed =
      Post("/QuarnixAdmin/act_site_delete.asp", "Token=" + token + "&SiteName=site0502");
  ASSERT_TRUE(unconfirmed);
  EXPECT_EQ(unconfirmed->status, 302);
  EXPECT_EQ(unconfirmed->get_header_value("Location"), "dsp_site_remove.asp?name=site0502");
  EXPECT_NE(folder_.ReadFile("WebSite.ini").find("site0502="), std::string::npos);
  const auto question = Get("/QuarnixAdmin/dsp_site_remove.asp?name=site0502");
  ASSERT_TRUE(question);
  EXPECT_NE(question->body.find("<input type=\"hidden\" name=\"Confirm\" value=\"1\">"),
            std::string::npos);
  EXPECT_NE(question->body.find("class=\"danger\" id=\"confirm-remove\">Remove site site0502<"),
            std::string::npos);
  ASSERT_EQ(Post("/QuarnixAdmin/act_site_delete.asp",
                 "Token=" + token + "&SiteName=site0502&Confirm=1")->status, 302);
  EXPECT_EQ(Notice("/QuarnixAdmin/dsp_sites.asp"), "The site site0502 is removed.");
  const std::string policy = folder_.ReadFile("WebSite.ini");
  EXPECT_EQ(policy.find("site0502"), std::string::npos);
  EXPECT_NE(policy.find("site0501="), std::string::npos);
  EXPECT_NE(policy.find("[site0602]"), std::string::npos);
  EXPECT_EQ(Shown(page("?q=site0502"), "summary"), "No site matches &quot;site0502&quot;.");
}

// The mail page's Pause, Continue and start-mode buttons against the stand-in service under
// the test's own runsvdir, and its Verify button against scripted SMTP servers on 127.0.0.1.
TEST_F(AdminSiteTest, MailServiceButtonsControlTheServiceAndVerifyServers) {
  quarnix::testing::ScratchSupervisor supervisor;
  SuperviseMailService(&supervisor);
  if (HasFatalFailure()) return;
  const std::string token = LogIn("Harbour+7");
  // A service that has just started reads as still starting for a moment.
  ASSERT_EQ(AwaitStatus("Start"), "Start");
  const struct {
    const char* form;
    const char* notice;
    const char* status;
    const char* startup;
    bool paused;  // as runsv reports it
  } steps[] = {
      {"Action=Pause", "Pause: done.", "Pause", "Automatic", true},
      {"Action=Continue", "Continue: done.", "Start", "Automatic", false},
      {"Action=Startup&Startup=Manual", "The start mode is set.", "Start", "Manual", false},
      {"Action=Startup&Startup=Automatic", "The start mode is set.", "Start", "Automatic", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.form);
    const std::string page = PostMailAction(token, step.form);
    EXPECT_EQ(Shown(page, "notice"), step.notice);
    EXPECT_EQ(Shown(page, "service-status"), step.status);
    EXPECT_EQ(Shown(page, "service-startup"), step.startup);
    EXPECT_EQ(supervisor.ReadStat("QelSMTP").find("paused") != std::string::npos, step.paused);
  }

  quarnix::testing::LoopbackServer good({quarnix::testing::SendStep("220 ready\r\n"),
                                         quarnix::testing::ReadLineStep(),
                                         quarnix::testing::SendStep("250 hello\r\n")});
  quarnix::testing::LoopbackServer refusing({quarnix::testing::SendStep("554 no service\r\n")});
  const struct {
    int port;
    const char* notice;
  } servers[] = {{good.port(), shared::kMailServerVerified},
                 {refusing.port(), shared::kMailServerUnverified}};
  for (const auto& server : servers) {
    SCOPED_TRACE(server.port);
    const auto done = Post("/QuarnixAdmin/act_mail.asp",
                           "Token=" + token + "&Action=VerifySMTP&Server=127.0.0.1%3A" +
                               std::to_string(server.port));
    ASSERT_TRUE(done);
    EXPECT_EQ(Notice("/QuarnixAdmin/dsp_mail.asp"), server.notice);
  }
  EXPECT_EQ(good.lines().size(), 1u);
}

// The start mode Disabled from the mail page: stored (the service leaves runit's supervision,
// which stops it) and shown, a Start then refused with the service manager's reason, and
// Manual lets the next Start through again.
TEST_F(AdminSiteTest, DisabledStartModeStopsTheServiceAndRefusesAStart) {
  quarnix::testing::ScratchSupervisor supervisor;
  SuperviseMailService(&supervisor);
  if (HasFatalFailure()) return;
  const std::string token = LogIn("Harbour+7");
  ASSERT_EQ(AwaitStatus("Start"), "Start");
  const std::string link = supervisor.supervised() + "/QelSMTP";
  const struct {
    const char* form;
    std::string notice;
    const char* status;
    const char* startup;
    bool linked;
  } steps[] = {
      {"Action=Startup&Startup=Disabled", "The start mode is set.", "Stop", "Disabled", false},
      {"Action=Start", platform::ErrorText(platform::kErrorServiceDisabled), "Stop", "Disabled",
       false},
      {"Action=Startup&Startup=Manual", "The start mode is set.", "Stop", "Manual", true},
      {"Action=Start", "Start: done.", "Start", "Manual", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.form);
    const std::string page = PostMailAction(token, step.form);
    EXPECT_EQ(Shown(page, "notice"), step.notice);
    EXPECT_EQ(Shown(page, "service-startup"), step.startup);
    // The start-mode choice opens on the stored mode.
    EXPECT_NE(page.find(std::string("<option selected>") + step.startup + "</option>"),
              std::string::npos);
    EXPECT_EQ(AwaitStatus(step.status), step.status);
    EXPECT_EQ(std::filesystem::is_symlink(link), step.linked);
  }
}

// The mail page's DNS Verify button: the form offers the server GetDNS reads, the probe
// connects to port 53 of the whole text, and the page shows either outcome.
TEST_F(AdminSiteTest, VerifyDnsButtonShowsBothOutcomes) {
  ASSERT_EQ(shared::RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                               shared::kDnsServer, "127.0.0.1"), "");
  const std::string token = LogIn("Harbour+7");
  const auto page = Get("/QuarnixAdmin/dsp_mail.asp");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<th>DNS server</th><td>127.0.0.1</td>"), std::string::npos);
  EXPECT_NE(page->body.find("name=\"Server\" value=\"127.0.0.1\""), std::string::npos);
  // A listener on 127.0.0.1:53 needs the right to bind there; without it only failures show.
  std::unique_ptr<quarnix::testing::LoopbackServer> dns;
  try {
    dns = std::make_unique<quarnix::testing::LoopbackServer>(
        std::vector<quarnix::testing::ServerStep>{}, shared::kDnsServerPort);
  } catch (const std::exception&) {
  }
  const struct {
    const char* server;
    bool passes;
  } cases[] = {
      {"no-such-host.invalid", false},
      {"127.0.0.1%3A53", false},  // the whole text is the host
      {"", false},
      {"127.0.0.1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    if (c.passes && !dns) continue;
    EXPECT_EQ(Shown(PostMailAction(token, std::string("Action=VerifyDNS&Server=") + c.server),
                    "notice"),
              c.passes ? shared::kDnsServerVerified : shared::kDnsServerUnverified);
  }
  if (!dns) GTEST_SKIP() << "127.0.0.1:53 cannot be bound here: only the failures were shown";
}

// The whole round in a real browser (admin_component/testing/admin_browser_run.py), with the
// stand-in mail service QelSMTP under a runit supervisor of the test's own. With
// QUARNIX_ADMIN_SCREENS set to a folder, the browser saves a screenshot of every page there
// (scripts/screens_admin.sh).
TEST_F(AdminSiteTest, InHeadlessChromium) {
  // Sixty sites more than "shop", so that the overview comes in three pages; site-07 is also
  // served as host-07.example.
  std::string paths = "[Path]\r\nshop=" + root_ + "/sites/shop\r\n";
  std::string security = "[Security]\r\nshop=QelZIP\r\n";
  for (int i = 0; i < 60; ++i) {
    const std::string name = (i < 10 ? "site-0" : "site-") + std::to_string(i);
    paths += name + "=" + root_ + "/sites/" + name + "\r\n";
    if (i % 3 == 0) security += name + "=QelZIP\r\n";
  }
  folder_.WriteFile("WebSite.ini", paths + security + "[shop]\r\nQelZIP=All\r\n[site-03]\r\nQelZIP=List\r\n");
  folder_.WriteFile("WebServer.ini", "[Sites]\nblog.example=" + root_ + "/sites/blog\n"
                                     "host-07.example=" + root_ + "/sites/site-07\n"
                                     "[VirtualDirectories]\nQuarnixAdmin=" + root_ + "/Admin\n");
  quarnix::testing::ScratchSupervisor supervisor;
  SuperviseMailService(&supervisor);
  if (HasFatalFailure()) return;
  const char* screens = std::getenv("QUARNIX_ADMIN_SCREENS");
  const std::string base = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
  const quarnix::testing::ProgramOutcome run = Run(
      "/usr/bin/python3 " + ShellQuote(QUARNIX_ADMIN_BROWSER_RUN) + " " + ShellQuote(base + "QuarnixAdmin/") +
      " " + ShellQuote("http://blog.example:" + std::to_string(server_->port()) + "/") + " " +
      ShellQuote(root_ + "/sites/blog") + " " + ShellQuote("Harbour 7") +
      (screens ? " " + ShellQuote(screens) : std::string()));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("all held"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace quarnix
