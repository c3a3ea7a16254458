// Real web servers in front of a FastCGI responder on 127.0.0.1, for end-to-end tests: nginx
// and Apache (mod_proxy_fcgi), each from a scratch configuration in a folder of its own around
// the installation's shipped one (Scripts/nginx-quarnix.conf, Scripts/apache-quarnix.conf),
// moved onto a free port and onto the responder's port. Every file either writes stays in that
// folder, so both also start as an unprivileged user; started as root, both serve from
// processes of the user nobody, as installed.
#pragma once

#include <memory>
#include <string>

#include "platform/testing/server_process.h"

namespace quarnix::testing {

// nginx listening on a free port (ServerProcess::port()) and passing every request to the
// responder on 127.0.0.1:`fastcgi_port`; its files in `folder`, which it creates. Throws
// std::runtime_error when the shipped configuration lacks what is moved or nginx does not start.
std::unique_ptr<ServerProcess> StartNginxFront(const std::string& folder, int fastcgi_port);
// The same with the responder at `fastcgi_address`: the path of a Unix socket, or ADDRESS:PORT.
std::unique_ptr<ServerProcess> StartNginxFront(const std::string& folder,
                                               const std::string& fastcgi_address);

// The same with Apache; false from ApacheInstalled() when Debian's apache2 is missing.
bool ApacheInstalled();
std::unique_ptr<ServerProcess> StartApacheFront(const std::string& folder, int fastcgi_port);
std::unique_ptr<ServerProcess> StartApacheFront(const std::string& folder,
                                                const std::string& fastcgi_address);

}  // namespace quarnix::testing
