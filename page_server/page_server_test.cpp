// The page server answering requests from a scratch installation: routing by host and virtual
// directory, pages with forms, cookies and sessions, static files, folders, errors and what
// must never be served.
#include "page_server/page_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "page_server/testing/site_map_file.h"
#include "platform/testing/folder_flipper.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::page_server {
namespace {

using quarnix::testing::TempFolder;

// Each test gets a scratch installation: the site map from WriteSiteMap, pages and files in www,
// shop and install/Admin, and outside.txt beside them as the file no request may reach.
class PageServerTest : public ::testing::Test {
 protected:
  PageServerTest() {
    // The cases below rely on this map: shop.example to shop, any other host to www, and the
    // /QuarnixAdmin virtual directory to install/Admin.
    testing::WriteSiteMap(folder_);
    folder_.WriteFile("www/index.htm", "default home");
    folder_.WriteFile("www/style.css", "body{}");
    folder_.WriteFile("www/hello.asp", "<%= 'hello ' + Request.QueryString('n') %>");
    folder_.WriteFile("shop/index.asp", "shop <%= Request.ServerVariables('SCRIPT_NAME') %>");
    folder_.WriteFile("shop/inc/part.inc", "<% var secret = 1; %>");
    folder_.WriteFile("install/Admin/index.asp",
                      "admin <%= Request.ServerVariables('SCRIPT_NAME') %> "
                      "<%= Request.ServerVariables('PATH_TRANSLATED') %>");
    // outside.txt holds "secret", the word the confinement tests look for in every body.
    folder_.WriteFile("outside.txt", "secret");
  }

  static ServerSettings Settings(const TempFolder& folder) {
    ServerSettings settings;
    // A 1000-byte body limit makes a 1001-byte POST a 413, and a two-second time limit ends
    // loop.asp quickly.
    settings.installation_folder = folder.Join("install");
    settings.max_body_bytes = 1000;
    settings.script_time_limit = std::chrono::seconds(2);
    return settings;
  }

  HttpResponse Get(const std::string& target, const std::string& host = "localhost:8080",
                   const std::string& cookies = "") {
    // The fields are method, target, host, remote address, https, Cookie header, content type and
    // body, in that order.
    HttpRequest request{"GET", target, host, "127.0.0.1", false, cookies, "", ""};
    return server_.Serve(request);
  }

  HttpResponse Post(const std::string& target, const std::string& body,
                    const std::string& cookies = "") {
    // Post always sends a url-encoded content type with a charset parameter, so its body is read
    // as a form.
    HttpRequest request{"POST", target, "localhost", "127.0.0.1", false, cookies,
                        "application/x-www-form-urlencoded; charset=UTF-8", body};
    return server_.Serve(request);
  }

  static std::string Header(const HttpResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
      // The first header of that name, or "" when there is none.
      if (key == name) return value;
    }
    return "";
  }

  // "QUARNIXSESSIONID=..." from the response's session cookie.
  static std::string SessionCookie(const HttpResponse& response) {
    for (const auto& [key, value] : response.headers) {
      // rfind at position 0 is a prefix test, so only the session cookie counts; cutting at the
      // first ';' drops its attributes and leaves what a Cookie header sends back.
      if (key == "Set-Cookie" && value.rfind(kSessionCookie, 0) == 0) {
        return value.substr(0, value.find(';'));
      }
    }
    return "";
  }

  TempFolder folder_;
  std::vector<std::string> log_;
  // Declared after folder_ and log_, which it uses, so both exist when it is built; the
  // constructor body writes the files only afterwards, as the server reads its sites at request
  // time.
  PageServer server_{Settings(folder_), [this](const std::string& line) { log_.push_back(line); }};
};

TEST_F(PageServerTest, RoutesByHostAndVirtualDirectory) {
  struct Case {
    const char* target;
    const char* host;
    int status;
    std::string body;
  };
  // The host is matched without case or port ("SHOP.example:8080"), an unknown host falls to the
  // default site, a virtual directory matches in any case while SCRIPT_NAME keeps the spelling
  // asked for ("/quarnixadmin/index.asp"), and PATH_TRANSLATED is the physical file.
  const Case cases[] = {
      {"/", "localhost", 200, "default home"},
      {"/", "SHOP.example:8080", 200, "shop /index.asp"},
      {"/", "unknown.example", 200, "default home"},
      {"/quarnixadmin/", "localhost", 200,
       "admin /quarnixadmin/index.asp " + folder_.Join("install/Admin/index.asp")},
      {"/QuarnixAdmin", "localhost", 301, ""},
      {"/hello.asp?n=you", "localhost", 200, "hello you"},
      {"/style.css", "localhost", 200, "body{}"},
      {"/hello.asp", "shop.example", 404, ""},
      {"/missing.htm", "localhost", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.target);
    const HttpResponse response = Get(c.target, c.host);
    EXPECT_EQ(response.status, c.status);
    if (!c.body.empty()) {
      EXPECT_EQ(response.body, c.body);
    }
  }
  EXPECT_EQ(Get("/style.css").content_type, "text/css; charset=utf-8");
  // The redirect keeps the requested spelling of the virtual directory.
  EXPECT_EQ(Header(Get("/QuarnixAdmin"), "Location"), "/QuarnixAdmin/");
  // A folder's name goes back escaped: "?" would start a query, a blank end the header's URL.
  folder_.WriteFile("www/a b?c#d/index.htm", "odd folder");
  // The blank, "?" and "#" come back as %20, %3F and %23.
  EXPECT_EQ(Header(Get("/a%20b%3Fc%23d"), "Location"), "/a%20b%3Fc%23d/");
  EXPECT_EQ(Get("/a%20b%3Fc%23d/").body, "odd folder");
}

TEST_F(PageServerTest, PicksUpWebServerIniChangesAtOnce) {
  EXPECT_EQ(Get("/", "new.example").body, "default home");
  folder_.WriteFile("new/index.htm", "new site");
  // Writing WebServer.ini replaces the whole map with one site and no default entry.
  folder_.WriteFile("install/WebServer.ini",
                    "[Sites]\nnew.example=" + folder_.Join("new") + "\n");
  EXPECT_EQ(Get("/", "new.example").body, "new site");
  EXPECT_EQ(Get("/", "localhost").status, 404);  // no default site any more
  // Rewritten at once to the same size, maybe within the same tick of the file system's clock.
  folder_.WriteFile("install/WebServer.ini",
                    "[Sites]\nnew.example=" + folder_.Join("www") + "\n");
  // The second write has the same length as the first; the served body shows the change was still
  // noticed.
  EXPECT_EQ(Get("/", "new.example").body, "default home");
}

TEST_F(PageServerTest, NeverServesOutsideTheSiteOrVirtualFolder) {
  // link.txt points at a file outside the site, and up at the whole scratch folder.
  ASSERT_EQ(symlink(folder_.Join("outside.txt").c_str(), folder_.Join("www/link.txt").c_str()), 0);
  ASSERT_EQ(symlink(folder_.path().c_str(), folder_.Join("www/up").c_str()), 0);
  // Dot segments, raw or percent-encoded, an encoded backslash, an encoded NUL and an encoded
  // slash are refused as text (400); the links, which parse, are refused only when the file is
  // looked up (404).
  const struct {
    const char* target;
    int status;
  } cases[] = {
      {"/../outside.txt", 400},       {"/%2e%2e/outside.txt", 400},
      {"/QuarnixAdmin/../../outside.txt", 400},
      {"/..%5coutside.txt", 400},     {"/index.htm%00.asp", 400},
      {"/link.txt", 404},             {"/up/outside.txt", 404},
      {"/hello.asp%2f..%2f..%2foutside.txt", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpResponse response = Get(c.target);
    EXPECT_EQ(response.status, c.status);
    // No answer, whatever its status, may carry the outside file's content.
    EXPECT_EQ(response.body.find("secret"), std::string::npos);
  }
  // Page sources and includes are run or refused, never sent.
  EXPECT_EQ(Get("/inc/part.inc", "shop.example").status, 404);
}

// Only files of a known type are sent; what else lies in a site's folder stays there.
TEST_F(PageServerTest, ServesOnlyKnownTypesNeverHiddenOrBackupFiles) {
  // The names include a backup of a served type, style.css~, and a known type inside a hidden
  // folder, .git/logo.png.
  for (const char* name : {".env", ".git/config", ".git/logo.png", "x.bak", "x~", "db.sqlite",
                           "style.css~"}) {
    folder_.WriteFile(std::string("www/") + name, "secret");
  }
  for (const char* target : {"/.env", "/.git/config", "/.git/logo.png", "/x.bak", "/x~",
                             "/db.sqlite", "/style.css~", "/.git/"}) {
    SCOPED_TRACE(target);
    const HttpResponse response = Get(target);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body.find("secret"), std::string::npos);
  }
  const HttpResponse css = Get("/style.css");
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.content_type, "text/css; charset=utf-8");
}

TEST_F(PageServerTest, ASiteWhoseFolderIsALinkServesWhatLiesInItsTarget) {
  // shoplink becomes the default site's folder; out.txt leads from the shop to outside.txt, and
  // home.asp is a relative link to the index.asp beside it.
  ASSERT_EQ(symlink(folder_.Join("shop").c_str(), folder_.Join("shoplink").c_str()), 0);
  ASSERT_EQ(symlink(folder_.Join("outside.txt").c_str(), folder_.Join("shop/out.txt").c_str()), 0);
  ASSERT_EQ(symlink("index.asp", folder_.Join("shop/home.asp").c_str()), 0);
  folder_.WriteFile("install/WebServer.ini",
                    "[Sites]\nDefault=" + folder_.Join("shoplink") + "\n");
  EXPECT_EQ(Get("/index.asp").body, "shop /index.asp");
  // The script name is the URL asked for, not the link's target.
  EXPECT_EQ(Get("/home.asp").body, "shop /home.asp");  // a link that stays inside
  // out.txt resolves outside the resolved site folder, so it answers 404.
  EXPECT_EQ(Get("/out.txt").status, 404);
}

// The customer of the default site swaps a folder of its own for a link to the shop's folder,
// over and over, while its static file and a page including a file from that folder are asked
// for: the shop's files are never served nor run.
TEST_F(PageServerTest, AFolderSwappedForALinkNeverLeadsOutOfTheSite) {
  folder_.WriteFile("www/flip/own.txt", "own file");
  folder_.WriteFile("www/flip/part.inc", "<% var part = 'own part'; %>");
  folder_.WriteFile("www/includer.asp", "<!-- #include file=\"flip/part.inc\" --><%= part %>");
  folder_.WriteFile("shop/own.txt", "the shop's file");
  folder_.WriteFile("shop/part.inc", "<% var part = 'the shop\\'s part'; %>");
  // The flipper keeps swapping www/flip with a link to ../shop until Stop; every request in the
  // loop runs while those swaps go on.
  quarnix::testing::FolderFlipper flipper(folder_.Join("www/flip"), "../shop");
  // 300 rounds of two requests give the swaps many chances to land between a lookup and a read.
  for (int i = 0; i < 300; ++i) {
    for (const char* target : {"/flip/own.txt", "/includer.asp"}) {
      const HttpResponse response = Get(target);
      ASSERT_EQ(response.body.find("shop"), std::string::npos) << target << ": " << response.body;
    }
  }
  flipper.Stop();
  // At least one swap happened, so the requests did run against them.
  EXPECT_GT(flipper.swaps(), 0);
  // After Stop the site's own folder is in place and its own include runs.
  EXPECT_EQ(Get("/includer.asp").body, "own part");
}

TEST_F(PageServerTest, FormsCookiesAndServerVariables) {
  folder_.WriteFile("www/form.asp",
                    "<%= Request.Form('a') %>|<%= Request.Cookies('c') %>|"
                    "<%= Request.ServerVariables('REQUEST_METHOD') %>|"
                    "<%= Request.ServerVariables('HTTP_HOST') %>|"
                    "<%= Request.ServerVariables('SERVER_NAME') %>|"
                    "<%= Request.ServerVariables('REMOTE_ADDR') %>|"
                    "<%= Request.ServerVariables('HTTPS') %>"
                    "<% var k = Response.Cookies('set me'); k.Item = 'a b;c'; k.Path = '/';"
                    " Response.ContentType = 'text/plain'; Response.Status = '201 Created';"
                    " Response.AddHeader('X-Page', 'yes'); %>");
  // The form "a=x+y&a=2" gives a the values "x y" and "2", read as "x y, 2"; the cookie c=%41%42
  // decodes to "AB"; HTTPS reads "off" for a plain request.
  const HttpResponse response = Post("/form.asp", "a=x+y&a=2", "c=%41%42; other=1");
  // Response.Status "201 Created" splits into status 201 and reason "Created".
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.reason, "Created");
  EXPECT_EQ(response.body, "x y, 2|AB|POST|localhost|localhost|127.0.0.1|off");
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(Header(response, "X-Page"), "yes");
  // The cookie's name and value are encoded: "set me" becomes "set+me", and "a b;c" becomes
  // "a+b%3Bc".
  EXPECT_EQ(Header(response, "Set-Cookie"), "set+me=a+b%3Bc; Path=/");
}

TEST_F(PageServerTest, PageCannotSmuggleHeaders) {
  folder_.WriteFile("www/inject.asp",
                    "<% Response.AddHeader('X-A', Request.QueryString('v')); %>x");
  // %0d%0a decodes to CR LF in the header value, so the page fails with 500 instead of sending a
  // second header.
  const HttpResponse response = Get("/inject.asp?v=a%0d%0aSet-Cookie:+evil=1");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(Header(response, "Set-Cookie"), "");
}

TEST_F(PageServerTest, SessionsKeepValuesPerVisitorAndSite) {
  folder_.WriteFile("www/count.asp",
                    "<% Session.n = (Session('n') || 0) + 1; %><%= Session.n %>"
                    "<% if (Request.QueryString('end') == '1') Session.Abandon(); %>");
  folder_.WriteFile("shop/count.asp", "<%= Session('n') === undefined %>");
  const HttpResponse first = Get("/count.asp");
  const std::string cookie = SessionCookie(first);
  // The cookie is the name, "=" and a 32-character identifier.
  ASSERT_EQ(cookie.size(), kSessionCookie.size() + 1 + 32);
  for (const auto& [key, value] : first.headers) {
    if (key == "Set-Cookie") {
      // A new session's cookie covers the whole site, is HttpOnly and SameSite=Strict, and has no
      // Secure over plain HTTP.
      EXPECT_EQ(value, cookie + "; Path=/; HttpOnly; SameSite=Strict");
    }
  }
  EXPECT_EQ(first.body, "1");
  EXPECT_EQ(SessionCookie(Get("/hello.asp")), "");  // a page that does not use Session starts none
  // The known visitor counts 2 here and 3 in the next request, which also sends no new cookie.
  EXPECT_EQ(Get("/count.asp", "localhost", cookie).body, "2");
  EXPECT_EQ(SessionCookie(Get("/count.asp", "localhost", cookie)), "");  // known: no new cookie
  EXPECT_EQ(Get("/count.asp").body, "1");                               // another visitor
  // The identifier means nothing on another site.
  EXPECT_EQ(Get("/count.asp", "shop.example", cookie).body, "True");
  // A guessed or ended identifier starts afresh.
  EXPECT_EQ(Get("/count.asp", "localhost", std::string(kSessionCookie) + "=0123").body, "1");
  // The fourth request of this visitor counts 4 (after 1, 2 and 3 above) and then abandons the
  // session.
  EXPECT_EQ(Get("/count.asp?end=1", "localhost", cookie).body, "4");
  const HttpResponse after = Get("/count.asp", "localhost", cookie);
  // The abandoned identifier finds nothing: the count restarts at 1 under a new identifier.
  EXPECT_EQ(after.body, "1");
  EXPECT_NE(SessionCookie(after), cookie);
}

TEST_F(PageServerTest, NoNewSessionsBeyondTheCapUntilSomeEnd) {
  folder_.WriteFile("www/count.asp",
                    "<% Session.n = (Session('n') || 0) + 1; %><%= Session.n %>"
                    "<% if (Request.QueryString('end') == '1') Session.Abandon(); %>");
  ServerSettings settings = Settings(folder_);
  // With max_sessions 2 and a 100% share, the per-address limit is 2/100*100 + 2%100*100/100 = 2,
  // so only the overall cap is tested.
  settings.max_sessions = 2;
  settings.session_share_percent = 100;
  PageServer capped(settings, [](const std::string&) {});
  const auto get = [&](const std::string& target, const std::string& cookie) {
    return capped.Serve(HttpRequest{"GET", target, "localhost", "127.0.0.1", false, cookie, "", ""});
  };
  const std::string first = SessionCookie(get("/count.asp", ""));
  const std::string second = SessionCookie(get("/count.asp", ""));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // A third cookieless visitor storing a value is refused with 503, Retry-After 60 and no cookie.
  const HttpResponse refused = get("/count.asp", "");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.reason, "Service Unavailable");
  EXPECT_EQ(Header(refused, "Retry-After"), "60");
  EXPECT_EQ(SessionCookie(refused), "");
  // Live sessions, files and pages that keep nothing in Session go on; an ended session makes
  // room for a new visitor.
  EXPECT_EQ(get("/count.asp", first).body, "2");
  // A static file and a page that stores nothing are still served under the cap.
  EXPECT_EQ(get("/index.htm", "").body, "default home");
  const HttpResponse sessionless = get("/hello.asp?n=x", "");
  EXPECT_EQ(sessionless.body, "hello x");
  EXPECT_EQ(SessionCookie(sessionless), "");
  // The second session counts 2 and ends, freeing one place: the next new visitor is admitted, and
  // the one after is refused again.
  EXPECT_EQ(get("/count.asp?end=1", second).body, "2");
  const HttpResponse admitted = get("/count.asp", "");
  EXPECT_EQ(admitted.status, 200);
  EXPECT_EQ(admitted.body, "1");
  EXPECT_EQ(get("/count.asp", "").status, 503);
}

TEST_F(PageServerTest, EverySessionHasItsOwnRequestToken) {
  folder_.WriteFile("www/token.asp", "<% Session.seen = true; %><%= Session('RequestToken') %>");
  const HttpResponse first = Get("/token.asp");
  const HttpResponse second = Get("/token.asp");
  // The token is 32 characters, differs between two sessions, is not part of the cookie, and stays
  // the same for the session that holds it.
  EXPECT_EQ(first.body.size(), 32u);
  EXPECT_NE(first.body, second.body);
  EXPECT_EQ(SessionCookie(first).find(first.body), std::string::npos);  // not the identifier
  EXPECT_EQ(Get("/token.asp", "localhost", SessionCookie(first)).body, first.body);
}

// Pages every visitor reads (a login check, a token, the timeout) start no session: only a
// stored value does, so anonymous requests cannot use up the sessions.
TEST_F(PageServerTest, APageThatOnlyReadsStartsNoSession) {
  folder_.WriteFile("www/reads.asp",
                    "<% var a = Session('LoggedIn'), b = Session.LoggedIn, c = Session.SessionID,"
                    " d = Session.Contents('x'), t = Session.Timeout; Session.Timeout = 30;"
                    " Session.Remove('x'); Session.RemoveAll(); Session.Abandon(); %>"
                    "<%= a === undefined && b === undefined && c === '' && d === undefined %>,"
                    "<%= t %>,<%= Session.Timeout %>");
  folder_.WriteFile("www/stores.asp",
                    "<% Session.Timeout = 30; Session.kept = 1; %><%= Session.Timeout %>");
  ServerSettings settings = Settings(folder_);
  // One session overall and, at the default 1%, 1/100*1 + 1%100*1/100 = 0 raised to 1 per address,
  // so twenty reads would use it up if reading started sessions.
  settings.max_sessions = 1;
  PageServer capped(settings, [](const std::string&) {});
  for (int i = 0; i < 20; ++i) {
    const HttpResponse read =
        capped.Serve(HttpRequest{"GET", "/reads.asp", "localhost", "127.0.0.1", false, "", "", ""});
    ASSERT_EQ(read.status, 200);
    // Every read finds nothing, the timeout reads the default 20, and setting it to 30 holds for
    // the page even without a session.
    EXPECT_EQ(read.body, "True,20,30");
    EXPECT_EQ(SessionCookie(read), "");
  }
  const HttpResponse stored =
      capped.Serve(HttpRequest{"GET", "/stores.asp", "localhost", "127.0.0.1", false, "", "", ""});
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body, "30");  // the Timeout set before the session began applies to it
  EXPECT_NE(SessionCookie(stored), "");
}

// One client address holds its share of the sessions and no more; other clients still get
// theirs. An IPv6 client is its /64.
TEST_F(PageServerTest, OneClientAddressHoldsOnlyItsShareOfTheSessions) {
  folder_.WriteFile("www/stores.asp", "<% Session.kept = 1; %>kept");
  ServerSettings settings = Settings(folder_);
  settings.max_sessions = 10;
  settings.session_share_percent = 20;
  // 10 at 20% is 10/100*20 + 10%100*20/100 = 0 + 2 = 2 sessions per address.
  ASSERT_EQ(MaxSessionsPerAddress(settings), 2u);
  PageServer capped(settings, [](const std::string&) {});
  const auto store = [&](const std::string& address) {
    return capped.Serve(HttpRequest{"GET", "/stores.asp", "localhost", address, false, "", "", ""})
        .status;
  };
  EXPECT_EQ(store("192.0.2.1"), 200);
  EXPECT_EQ(store("192.0.2.1"), 200);
  EXPECT_EQ(store("192.0.2.1"), 503);
  EXPECT_EQ(store("192.0.2.2"), 200);
  EXPECT_EQ(store("2001:db8:0:1::a"), 200);
  EXPECT_EQ(store("2001:db8:0:1::b"), 200);
  // 2001:db8:0:1::a, ::b and 2001:db8:0:1:ffff::c share the prefix 2001:db8:0:1, so the third is
  // over the share; 2001:db8:0:2::a is another /64.
  EXPECT_EQ(store("2001:db8:0:1:ffff::c"), 503);  // the same /64
  EXPECT_EQ(store("2001:db8:0:2::a"), 200);
  // The share never falls below one session.
  settings.max_sessions = 5;
  settings.session_share_percent = 1;
  // 5 at 1% is 0 + 5/100 = 0, raised to 1; 50000 at 1% is 500*1 + 0 = 500.
  EXPECT_EQ(MaxSessionsPerAddress(settings), 1u);
  settings.max_sessions = 50000;
  EXPECT_EQ(MaxSessionsPerAddress(settings), 500u);
}

// An identifier planted in a visitor's browser (a session someone else started) is not the
// visitor's after the page renews it at a login: the login lives under a new identifier, with
// a new token, and the planted one finds nothing.
TEST_F(PageServerTest, RenewIdGivesTheLoginANewIdentifierAndEndsThePlantedOne) {
  folder_.WriteFile("www/start.asp", "<% Session.planted = 'yes'; %><%= Session('RequestToken') %>");
  folder_.WriteFile("www/login.asp",
                    "<% Session.RenewID(); Session.LoggedIn = true; %>"
                    "<%= Session('planted') %>|<%= Session('RequestToken') %>");
  folder_.WriteFile("www/check.asp",
                    "<%= Session('LoggedIn') === true %>|<%= Session('RequestToken') %>");
  const HttpResponse started = Get("/start.asp");
  const std::string planted = SessionCookie(started);
  ASSERT_FALSE(planted.empty());
  // The login request sends the planted identifier; RenewID must answer with a different one.
  const HttpResponse login = Get("/login.asp", "localhost", planted);
  const std::string renewed = SessionCookie(login);
  ASSERT_FALSE(renewed.empty());
  EXPECT_NE(renewed, planted);
  const std::string new_token = login.body.substr(login.body.find('|') + 1);
  // Values stored under the planted identifier carry over to the renewed one.
  EXPECT_EQ(login.body.substr(0, login.body.find('|')), "yes");  // the values go along
  EXPECT_EQ(new_token.size(), 32u);
  EXPECT_NE(new_token, started.body);
  // The planted identifier no longer finds a session: not logged in, and no token.
  EXPECT_EQ(Get("/check.asp", "localhost", planted).body, "False|");
  EXPECT_EQ(Get("/check.asp", "localhost", renewed).body, "True|" + new_token);
  // Without a session, RenewID starts one.
  const HttpResponse fresh = Get("/login.asp");
  EXPECT_NE(SessionCookie(fresh), "");
  EXPECT_EQ(fresh.body.substr(0, fresh.body.find('|')), "");
}

// The session cookie is marked Secure when the request came over HTTPS, so that the browser
// never sends it over plain HTTP.
TEST_F(PageServerTest, TheSessionCookieIsSecureOverHttps) {
  folder_.WriteFile("www/stores.asp", "<% Session.kept = 1; %>");
  for (const bool https : {false, true}) {
    SCOPED_TRACE(https);
    const HttpResponse response =
        server_.Serve(HttpRequest{"GET", "/stores.asp", "localhost", "127.0.0.1", https, "", "", ""});
    const std::string cookie = Header(response, "Set-Cookie");
    EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Strict"), std::string::npos);
    // The Secure attribute is present exactly when the request came over HTTPS.
    EXPECT_EQ(cookie.find("; Secure") != std::string::npos, https) << cookie;
  }
}

TEST_F(PageServerTest, SessionTimeoutIsTheSettingAndPagesCanChangeIt) {
  folder_.WriteFile("www/timeout.asp",
                    "<%= Session.Timeout %><% Session.Timeout = 5; %>,<%= Session.Timeout %>");
  // The setting's 20 minutes are read first, then the page's 5.
  EXPECT_EQ(Get("/timeout.asp").body, "20,5");
}

TEST_F(PageServerTest, FailingPagesAnswer500WithoutScriptText) {
  folder_.WriteFile("www/fail.asp", "<% var password = 'x'; throw new Error('db at ' + password); %>");
  folder_.WriteFile("www/syntax.asp", "<% if ( %>");
  folder_.WriteFile("www/loop.asp", "<% while (true) {} %>");
  // A thrown error, a syntax error and a time-out each answer 500 with no script text or page name
  // in the body.
  for (const char* page : {"/fail.asp", "/syntax.asp", "/loop.asp"}) {
    SCOPED_TRACE(page);
    const HttpResponse response = Get(page);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body.find("password"), std::string::npos);
    EXPECT_EQ(response.body.find(".asp"), std::string::npos);
  }
  // Each failure writes one log line, in request order: the thrown error with its file and line
  // first, the time-out last.
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_NE(log_[0].find("fail.asp:1: Error: db at x"), std::string::npos);
  EXPECT_NE(log_[2].find("timed out"), std::string::npos);
}

// A page's error and the visitor's path reach the log escaped, each request on one line.
TEST_F(PageServerTest, NoPageOrRequestForgesALogLine) {
  folder_.WriteFile("www/forge.asp", "<% throw new Error(String(Request.QueryString('e'))); %>");
  // The query decodes to CR LF, BEL and ESC inside the error text, and "+" decodes to a blank.
  EXPECT_EQ(Get("/forge.asp?e=x%0d%0aGET+/admin+200%07%1b%5b2J").status, 500);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].find_first_of("\r\n\a\x1b"), std::string::npos) << log_[0];
  // The control bytes reach the log as \r\n, \x07 and \x1b, so the whole entry stays on one line.
  EXPECT_NE(log_[0].find("Error: x\\r\\nGET /admin 200\\x07\\x1b[2J"), std::string::npos)
      << log_[0];
}

TEST_F(PageServerTest, RefusesOtherMethodsAndLargeBodies) {
  // DELETE is not served (405); a 1001-byte body passes the fixture's 1000-byte limit (413); a
  // POST to a static file is refused (405), while a POST to a page is served with its query.
  EXPECT_EQ(server_.Serve({"DELETE", "/", "localhost", "", false, "", "", ""}).status, 405);
  EXPECT_EQ(Post("/hello.asp", std::string(1001, 'a')).status, 413);
  EXPECT_EQ(Post("/style.css", "a=1").status, 405);
  EXPECT_EQ(Post("/hello.asp?n=p", "a=1").body, "hello p");
}

// "f0=0&f1=1&..." with `count` fields joined by `separator`.
std::string Fields(int count, std::string_view separator) {
  std::string text;
  // Fields(3, "&") is "f0=0&f1=1&f2=2": the separator goes before every field but the first.
  for (int i = 0; i < count; ++i) {
    text += (i ? std::string(separator) : "") + "f" + std::to_string(i) + "=" + std::to_string(i);
  }
  return text;
}

// Every limit at its default, met exactly and passed by one, and far passed: the request is
// refused before the page runs, with the status that fits the input.
TEST_F(PageServerTest, InputOverItsLimitIsRefusedBeforeAnyPageRuns) {
  folder_.WriteFile("www/fields.asp",
                    "<% Session.ran = 1; %><%= Request.QueryString.Count %>|"
                    "<%= Request.Form.Count %>|<%= Request.Cookies.Count %>");
  ServerSettings settings = Settings(folder_);
  // A 4 MiB body limit lets the 100000-field form, over a megabyte, reach the field count, so its
  // 413 names fields and not the body size.
  settings.max_body_bytes = 4 << 20;
  PageServer server(settings, [](const std::string&) {});
  struct Case {
    const char* name;
    std::string query;
    std::string form;
    std::string cookies;
    int status;
    const char* body;  // the page's, or a word of the refusal
  };
  std::string repeated = "a=1";
  // repeated is "a=1" and 1000 more "&a=1": 1001 fields under one name, so fields are counted, not
  // names.
  for (int i = 1; i < 1001; ++i) repeated += "&a=1";
  // The Cookie header "c=" plus 8190 bytes is exactly 8192 bytes and one cookie; with 8191 it is
  // 8193 bytes and refused.
  const Case cases[] = {
      {"form at the limit", "", Fields(1000, "&"), "", 200, "0|1000|0"},
      {"form one past", "", Fields(1001, "&"), "", 413, "1000 fields"},
      {"form of 100000 fields", "", Fields(100000, "&"), "", 413, "1000 fields"},
      {"one name 1001 times", "", repeated, "", 413, "1000 fields"},
      {"query at the limit", Fields(1000, "&"), "", "", 200, "1000|0|0"},
      {"query one past", Fields(1001, "&"), "", "", 400, "1000 fields"},
      {"cookies at the limit", "", "", Fields(180, "; "), 200, "0|0|180"},
      {"cookies one past", "", "", Fields(181, "; "), 431, "180 cookies"},
      {"cookie header at the limit", "", "", "c=" + std::string(8190, 'x'), 200, "0|0|1"},
      {"cookie header one past", "", "", "c=" + std::string(8191, 'x'), 431, "8192 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a form is sent as GET, so its url-encoded content type makes no form.
    const HttpResponse response = server.Serve(
        {c.form.empty() ? "GET" : "POST", "/fields.asp?" + c.query, "localhost", "127.0.0.1",
         false, c.cookies, "application/x-www-form-urlencoded", c.form});
    EXPECT_EQ(response.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(response.body, c.body);
    } else {
      EXPECT_NE(response.body.find(c.body), std::string::npos) << response.body;
      // The page stores a value in Session, so a missing session cookie shows it never ran.
      EXPECT_EQ(SessionCookie(response), "");  // the page never ran
    }
  }
}

// The limits are settings; a form that is not url-encoded is no form and not counted.
TEST_F(PageServerTest, InputLimitsAreSettings) {
  folder_.WriteFile("www/fields.asp", "<%= Request.Form.Count %>");
  ServerSettings settings = Settings(folder_);
  // Two fields, ten cookie bytes, one cookie.
  settings.input_limits = {.max_input_fields = 2, .max_cookie_bytes = 10, .max_cookies = 1};
  PageServer server(settings, [](const std::string&) {});
  const auto serve = [&server](const char* target, const char* cookies, const char* type,
                               const char* body) {
    return server.Serve({"POST", target, "localhost", "", false, cookies, type, body}).status;
  };
  // Two query fields, two form fields and a single 3-byte cookie are all within the limits.
  EXPECT_EQ(serve("/fields.asp?a&b", "c=1", "application/x-www-form-urlencoded", "a&b"), 200);
  EXPECT_EQ(serve("/fields.asp?a&b&c", "", "", ""), 400);
  EXPECT_EQ(serve("/fields.asp", "", "application/x-www-form-urlencoded", "a&b&c"), 413);
  // A text/plain body is not a form, so its three fields are not counted.
  EXPECT_EQ(serve("/fields.asp", "", "text/plain", "a&b&c"), 200);
  // Two cookies in 8 bytes pass the byte limit but not the count; "c=123456789" is one cookie in
  // 11 bytes, over the 10.
  EXPECT_EQ(serve("/fields.asp", "c=1; d=2", "", ""), 431);
  EXPECT_EQ(serve("/fields.asp", "c=123456789", "", ""), 431);
}

TEST_F(PageServerTest, FolderWithoutIndexIsNotListed) {
  folder_.WriteFile("www/docs/a.txt", "a");
  // A folder without index.asp or index.htm answers 404 and lists nothing; adding index.asp makes
  // that page the folder's answer.
  EXPECT_EQ(Get("/docs/").status, 404);
  folder_.WriteFile("www/docs/index.asp", "asp index");
  EXPECT_EQ(Get("/docs/").body, "asp index");
}

}  // namespace
}  // namespace quarnix::page_server
