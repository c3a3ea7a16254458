// Test support: what quarnix-web and quarnix-fcgi are both checked against, since both put the
// same page server on the wire: one set of sites, one table of routing and bad-path cases, the
// session cookie, and many clients at once with a runaway page among them.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/testing/server_process.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::page_server::testing {

// install/WebServer.ini with a default site (www), shop.example and the QuarnixAdmin virtual
// directory, their pages (fields.asp shows how many fields each collection has), secret.txt
// outside every site and, in www, files never sent (.env, .git/config, backups, a database).
// Each front end adds its form.asp.
void WriteSites(const quarnix::testing::TempFolder& folder);

// The routing, error and bad-path table, a page's session kept by its cookie, and a body over
// the server's 4096-byte limit, all through the server answering on 127.0.0.1:`port`.
void ExpectRoutesSessionsAndLimits(int port);

// A page that hands the visitor's text to Response.Redirect or to its error adds no header to
// the answer and no line to the server's log (`log_name` in `folder`): CR LF is refused in the
// header and escaped in the log.
void ExpectHeadersAndLogLinesCannotBeForged(int port, const quarnix::testing::TempFolder& folder,
                                            const std::string& log_name);

// The status line a client sending the raw bytes `request` gets back ("" when the server
// closed without one).
std::string RawStatusLine(int port, const std::string& request);

// Requests with bad paths, encodings, headers or request lines, sent as raw bytes, each refused
// with a clear status and nothing outside the sites served. `behind_front_end`: the server on
// `port` is a web server in front of quarnix-fcgi, which may refuse a path itself with 404
// where the page server answers 400, and which alone decides how long it waits for a body.
void ExpectBadRequestsRefused(int port, bool behind_front_end);

// A query string, a url-encoded form and cookies over the page server's default limits
// (1000 fields, 180 cookies, 8192 bytes of Cookie header) refused with 400, 413 and 431, a
// form at the limit and a plain page still served. `behind_front_end`: cookie lines that only
// the page server joins are left out.
void ExpectInputLimitsHeld(int port, bool behind_front_end);

// `clients` clients at once, each counting its own session to 2 while another waits on
// loop.asp (which must end in a 500); the number of clients that saw exactly their own counts.
int ClientsServedBesideARunawayPage(int port, int clients);

// `clients` clients at once, each storing its own value in its session and reading it back
// with its cookie; the number of clients that got back exactly their own value both times.
int ClientsKeepingTheirOwnSessions(int port, int clients);

// The default site's customer against the shop (WriteSites): pages that include the shop's
// file through a link in the customer's own folder, static requests through such links, and a
// folder of its own swapped for a link to the shop's folder, over and over, while its file and
// a page including a file from it are asked for (bounded in count). Nothing of the shop is
// served or run, the shop's files stay as they were, and the shop is still answered.
void ExpectSitesKeptApart(const quarnix::testing::TempFolder& folder, int port);

// Pages of the default site that attack the limits no page can raise: one raises
// Server.ScriptTimeout and loops, one does so inside a built-in, one fills its memory, one
// writes without end; each catches what it can. Written beside WriteSites' pages.
void WriteAttackerPages(const quarnix::testing::TempFolder& folder);
// The limits a server runs the attacker pages under: 2 s, 16 MiB and 1,000,000 bytes.
std::vector<std::string> AttackLimitOptions();

// Two of each attacker page at once, each ending with a 500, while shop.example's page is still
// answered; the server's log (`log_file`) names each limit the attackers met.
void ExpectAttackersEndWhileAnotherSiteIsServed(int port, const std::string& log_file);

// SIGTERM reaches `server` (quarnix-web, or quarnix-fcgi with a front end on `port`) while
// attacker pages that raised their time limit loop in a script and in a built-in: it still
// exits 0, without being killed.
void ExpectStopsWhilePagesLoop(int port, quarnix::testing::ServerProcess& server);

// Started as root, the installed `program` refuses --user root and an unknown user.
void ExpectRefusesToStayRoot(const quarnix::testing::TempFolder& folder, const std::string& program);
// The process `pid` runs as nobody, real, effective and saved user alike.
void ExpectRunsAsNobody(pid_t pid);

}  // namespace quarnix::page_server::testing
