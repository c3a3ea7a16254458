// The mail service's server settings as the administration pages read and test them:
// MailServersInfo (servers separated by ";"), DNSServer (empty: the machine's own), and the
// two probes with their fixed outcome texts.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::admin {

// "First", "Second", "Others" in any case; "" keeps `current`; any other word is invalid.
int ParseServerSelector(std::string_view word, int current);

// The selected part of MailServersInfo into *part; "" or the read's failure text.
std::string GetSmtpWork(int selector, std::string* part);
// DNSServer, or the system's first DNS server when it is empty; "" or the read's failure text.
std::string GetDnsWork(std::string* server);

// The outcome text of each probe; true when the server passed.
bool VerifySmtpWork(std::string_view server, std::string* outcome);
bool VerifyDnsWork(std::string_view server, std::string* outcome);

}  // namespace quarnix::admin
