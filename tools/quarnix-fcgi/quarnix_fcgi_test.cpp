// quarnix-fcgi as installed, behind nginx started on 127.0.0.1 with a scratch configuration:
// routing by host and virtual directory, sessions, forms, cookies, static files, errors, bad
// input, and 50 clients at once with a runaway page among them.
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/testing/installed_suite.h"
#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"

namespace quarnix {
namespace {

using testing::InstalledPath;
using testing::ServerProcess;
using testing::TempFolder;

class QuarnixFcgiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chmod(folder_.path().c_str(), 0755);
    folder_.WriteFile("install/WebServer.ini",
                      "[Sites]\nDefault=" + folder_.Join("www") + "\nshop.example=" +
                          folder_.Join("shop") + "\n[VirtualDirectories]\nQuarnixAdmin=" +
                          folder_.Join("install/Admin") + "\n");
    folder_.WriteFile("www/index.htm", "<p>home</p>");
    folder_.WriteFile("www/style.css", "p{}");
    folder_.WriteFile("www/hello.asp", "hello");
    folder_.WriteFile("www/count.asp",
                      "<% Session.n = (Session('n') || 0) + 1; %><%= Session.n %>");
    folder_.WriteFile("www/form.asp",
                      "<%= Server.HTMLEncode(Request.Form('name')) %>|<%= Request.Cookies('c') %>|"
                      "<%= Request.QueryString('q') %>");
    folder_.WriteFile("www/loop.asp", "<% while (true) {} %>");
    folder_.WriteFile("www/fail.asp", "<% throw new Error('inside'); %>");
    folder_.WriteFile("shop/index.asp", "shop at <%= Request.ServerVariables('SERVER_NAME') %>");
    folder_.WriteFile("install/Admin/index.asp", "admin");
    folder_.WriteFile("secret.txt", "secret");

    const int fcgi_port = testing::FreeLoopbackPort();
    setenv("QUARNIX_SCRIPT_TIMEOUT", "3", 1);
    responder_ = std::make_unique<ServerProcess>(
        std::vector<std::string>{InstalledPath("bin/quarnix-fcgi"), "--listen",
                                 "127.0.0.1:" + std::to_string(fcgi_port), "--installation",
                                 folder_.Join("install"), "--workers", "4", "--max-body", "4096"},
        folder_.Join("fcgi.log"), fcgi_port);
    unsetenv("QUARNIX_SCRIPT_TIMEOUT");

    const int port = testing::FreeLoopbackPort();
    folder_.WriteFile("nginx/nginx.conf",
                      "daemon off;\nworker_processes 1;\npid " + folder_.Join("nginx/nginx.pid") +
                          ";\nerror_log " + folder_.Join("nginx/error.log") +
                          ";\nevents { worker_connections 256; }\nhttp {\n"
                          "  access_log off;\n"
                          "  client_body_temp_path " + folder_.Join("nginx") + ";\n"
                          "  include " + folder_.Join("nginx/server.conf") + ";\n}\n");
    // The shipped configuration, moved to the scratch ports.
    std::string server = ReadInstalled("Scripts/nginx-quarnix.conf");
    Replace(&server, "listen 80;", "listen 127.0.0.1:" + std::to_string(port) + ";");
    Replace(&server, "fastcgi_pass 127.0.0.1:9071;",
            "fastcgi_pass 127.0.0.1:" + std::to_string(fcgi_port) + ";");
    Replace(&server, "include fastcgi_params;", "include /etc/nginx/fastcgi_params;");
    folder_.WriteFile("nginx/server.conf", server);
    nginx_ = std::make_unique<ServerProcess>(
        std::vector<std::string>{"/usr/sbin/nginx", "-c", folder_.Join("nginx/nginx.conf"),
                                 "-p", folder_.Join("nginx")},
        folder_.Join("nginx/stderr.log"), port);
    port_ = port;
  }

  static std::string ReadInstalled(const std::string& name) {
    std::ifstream file(InstalledPath(name));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static void Replace(std::string* text, const std::string& from, const std::string& to) {
    const std::size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
  }

  TempFolder folder_;
  std::unique_ptr<ServerProcess> responder_;
  std::unique_ptr<ServerProcess> nginx_;
  int port_ = 0;
};

TEST_F(QuarnixFcgiTest, ServesThroughNginx) {
  httplib::Client client("127.0.0.1", port_);
  const struct {
    const char* path;
    const char* host;
    int status;
    const char* body;
    const char* content_type;
  } cases[] = {
      {"/", "localhost", 200, "<p>home</p>", "text/html; charset=utf-8"},
      {"/style.css", "localhost", 200, "p{}", "text/css; charset=utf-8"},
      {"/hello.asp", "localhost", 200, "hello", "text/html"},
      {"/", "shop.example", 200, "shop at shop.example", "text/html"},
      {"/QuarnixAdmin/", "localhost", 200, "admin", "text/html"},
      {"/missing.asp", "localhost", 404, nullptr, nullptr},
      {"/fail.asp", "localhost", 500, nullptr, nullptr},
      {"/%2e%2e/secret.txt", "localhost", 400, nullptr, nullptr},
      {"/QuarnixAdmin/..%2f..%2fsecret.txt", "localhost", 400, nullptr, nullptr},
      {"/index.htm%00", "localhost", 400, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.path);
    const auto response = client.Get(c.path, {{"Host", c.host}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    if (c.body) {
      EXPECT_EQ(response->body, c.body);
    }
    if (c.content_type) {
      EXPECT_EQ(response->get_header_value("Content-Type"), c.content_type);
    }
    EXPECT_EQ(response->body.find("secret"), std::string::npos);
    EXPECT_EQ(response->body.find("inside"), std::string::npos);
  }
  const auto first = client.Get("/count.asp");
  ASSERT_TRUE(first);
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly; SameSite=Strict"), std::string::npos);
  EXPECT_EQ(client.Get("/count.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}})->body, "2");
  const auto posted = client.Post("/form.asp?q=x%26y", {{"Cookie", "c=k"}}, "name=%3Cb%3E",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->body, "&lt;b&gt;|k|x&y");
  const auto large = client.Post("/form.asp", std::string(8000, 'a'),
                                 "application/x-www-form-urlencoded");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 413);
}

TEST_F(QuarnixFcgiTest, FiftyClientsAtOnceWithARunawayPage) {
  std::thread runaway([&] {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    const auto response = client.Get("/loop.asp");
    EXPECT_TRUE(response && response->status == 500);
  });
  std::atomic<int> good = 0;
  std::vector<std::thread> clients;
  for (int i = 0; i < 50; ++i) {
    clients.emplace_back([&] {
      httplib::Client client("127.0.0.1", port_);
      client.set_read_timeout(60, 0);
      const auto first = client.Get("/count.asp");
      if (!first || first->body != "1") return;
      const std::string cookie = first->get_header_value("Set-Cookie");
      const auto second =
          client.Get("/count.asp", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
      if (second && second->body == "2") ++good;
    });
  }
  for (std::thread& client : clients) client.join();
  runaway.join();
  EXPECT_EQ(good, 50);
  EXPECT_EQ(responder_->Stop(), 0);
}

}  // namespace
}  // namespace quarnix
