/*
 * Starts quarnix-fcgi on a free loopback TCP port over scratch sites, and gives front-end tests
 * helpers for reading and editing installed files and checking a form. A derived fixture calls
 * SetUp first, then builds its front end's configuration with ReadInstalled and Replace, pointing
 * it at responder_port_.
 */
#include "tools/quarnix-fcgi/test_responder.h"

#include <httplib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "page_server/testing/front_end_checks.h"
#include "platform/testing/installed_suite.h"

namespace quarnix::tools::testing {

using quarnix::testing::FreeLoopbackPort;
using quarnix::testing::InstalledPath;
using quarnix::testing::ServerProcess;

void ResponderTest::SetUp() {
  // The front end and the responder read the sites as the unprivileged users they become.
  chmod(folder_.path().c_str(), 0755);
  page_server::testing::WriteSites(folder_);
  folder_.WriteFile("www/form.asp",
                    "<%= Server.HTMLEncode(Request.Form('name')) %>|<%= Request.Cookies('c') %>|"
                    "<%= Request.QueryString('q') %>");
  responder_port_ = FreeLoopbackPort();
  // The three-second page limit is set only while the responder starts, so processes started
  // afterwards do not inherit it.
  setenv("QUARNIX_SCRIPT_TIMEOUT", "3", 1);
  responder_ = std::make_unique<ServerProcess>(
      std::vector<std::string>{InstalledPath("bin/quarnix-fcgi"), "--listen",
                               "127.0.0.1:" + std::to_string(responder_port_), "--installation",
                               folder_.Join("install"), "--workers", "4", "--max-body", "4096"},
      folder_.Join("fcgi.log"), responder_port_);
  unsetenv("QUARNIX_SCRIPT_TIMEOUT");
}

void ResponderTest::ExpectFormReachesThePage(int port) {
  httplib::Client client("127.0.0.1", port);
  const auto posted = client.Post("/form.asp?q=x%26y", {{"Cookie", "c=k"}}, "name=%3Cb%3E",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  // The name %3Cb%3E arrives as <b> and comes back HTML-encoded, cookie c=k gives k, and q=x%26y
  // decodes to x&y.
  EXPECT_EQ(posted->body, "&lt;b&gt;|k|x&y");
}

std::string ResponderTest::ReadInstalled(const std::string& name) {
  std::ifstream file(InstalledPath(name));
  // A file that cannot be opened yields an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void ResponderTest::Replace(std::string* text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced; text that is absent fails the test, naming it.
  const std::size_t at = text->find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text->replace(at, from.size(), to);
}

}  // namespace quarnix::tools::testing
