#include "platform/testing/front_ends.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/testing/installed_suite.h"

namespace quarnix::testing {
namespace {

constexpr char kNginx[] = "/usr/sbin/nginx";
constexpr char kApache[] = "/usr/sbin/apache2";
constexpr char kApacheModules[] = "/usr/lib/apache2/modules/";

std::string ReadInstalled(const std::string& name) {
  std::ifstream file(InstalledPath(name));
  // A missing file reads as "", which then makes the first Replace throw.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Replaces the one `from` in *text, which the shipped configuration must hold.
void Replace(std::string* text, const std::string& from, const std::string& to) {
  const std::size_t at = text->find(from);
  // Only the first match is replaced; a missing one throws std::runtime_error and ends the start.
  if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
  text->replace(at, from.size(), to);
}

// The Unix socket both shipped configurations name, replaced by the test responder's address.
constexpr char kShippedSocket[] = "/run/quarnix/quarnix-fcgi.sock";

std::string TcpAddress(int port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace

std::unique_ptr<ServerProcess> StartNginxFront(const std::string& folder, int fastcgi_port) {
  return StartNginxFront(folder, TcpAddress(fastcgi_port));
}

std::unique_ptr<ServerProcess> StartApacheFront(const std::string& folder, int fastcgi_port) {
  return StartApacheFront(folder, TcpAddress(fastcgi_port));
}

std::unique_ptr<ServerProcess> StartNginxFront(const std::string& folder,
                                               const std::string& fastcgi_address) {
  // The result is not checked, so an existing folder is reused.
  mkdir(folder.c_str(), 0755);
  const int port = FreeLoopbackPort();
  // "daemon off" keeps nginx in the foreground as the child process; every path it writes,
  // temporary ones included, points into the folder.
  WriteText(folder + "/nginx.conf",
            "daemon off;\nworker_processes 1;\npid " + folder + "/nginx.pid;\nerror_log " +
                folder + "/error.log;\nevents { worker_connections 1024; }\nhttp {\n"
                "  access_log off;\n"
                "  client_body_temp_path " + folder + ";\n"
                "  fastcgi_temp_path " + folder + "/fastcgi;\n"
                "  proxy_temp_path " + folder + "/proxy;\n"
                "  uwsgi_temp_path " + folder + "/uwsgi;\n"
                "  scgi_temp_path " + folder + "/scgi;\n"
                "  include " + folder + "/server.conf;\n}\n");
  std::string server = ReadInstalled("Scripts/nginx-quarnix.conf");
  Replace(&server, "listen 80;", "listen 127.0.0.1:" + std::to_string(port) + ";");
  Replace(&server, std::string("fastcgi_pass unix:") + kShippedSocket + ";",
          "fastcgi_pass " + std::string(fastcgi_address[0] == '/' ? "unix:" : "") +
              fastcgi_address + ";");
  // The relative name would not find the system copy from the scratch configuration.
  Replace(&server, "include fastcgi_params;", "include /etc/nginx/fastcgi_params;");
  WriteText(folder + "/server.conf", server);
  return std::make_unique<ServerProcess>(
      std::vector<std::string>{kNginx, "-c", folder + "/nginx.conf", "-p", folder, "-e",
                               folder + "/error.log"},
      folder + "/stderr.log", port);
}

bool ApacheInstalled() { return access(kApache, X_OK) == 0; }

std::unique_ptr<ServerProcess> StartApacheFront(const std::string& folder,
                                                const std::string& fastcgi_address) {
  mkdir(folder.c_str(), 0755);
  const int port = FreeLoopbackPort();
  std::string main = "ServerRoot " + folder + "\nPidFile " + folder + "/httpd.pid\n" +
                     "DefaultRuntimeDir " + folder + "\nErrorLog " + folder + "/error.log\n" +
                     "ServerName 127.0.0.1\nListen 127.0.0.1:" + std::to_string(port) + "\n";
  // Only the event MPM, authorization and FastCGI proxying are loaded, from Debian's module
  // folder.
  for (const char* module : {"mpm_event", "authz_core", "proxy", "proxy_fcgi"}) {
    main += std::string("LoadModule ") + module + "_module " + kApacheModules + "mod_" + module +
            ".so\n";
  }
  if (geteuid() == 0) {
    // As root, Apache's children run as nobody, with the group given by number from nobody's
    // passwd entry.
    main += "User nobody\nGroup #" + std::to_string(getpwnam("nobody")->pw_gid) + "\n";
  }
  main += "Include " + folder + "/quarnix.conf\n";
  WriteText(folder + "/httpd.conf", main);
  std::string site = ReadInstalled("Scripts/apache-quarnix.conf");
  Replace(&site, "<VirtualHost *:80>", "<VirtualHost 127.0.0.1:" + std::to_string(port) + ">");
  Replace(&site, std::string("unix:") + kShippedSocket + "|fcgi://localhost/",
          fastcgi_address[0] == '/' ? "unix:" + fastcgi_address + "|fcgi://localhost/"
                                    : "fcgi://" + fastcgi_address + "/");
  WriteText(folder + "/quarnix.conf", site);
  // -DFOREGROUND keeps Apache attached as the child process.
  return std::make_unique<ServerProcess>(
      std::vector<std::string>{kApache, "-f", folder + "/httpd.conf", "-DFOREGROUND"},
      folder + "/stderr.log", port);
}

}  // namespace quarnix::testing
