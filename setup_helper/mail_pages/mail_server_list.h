// MailServersInfo, the mail service's ";"-separated list of SMTP servers ("host" or
// "host:port"), as the mail servers page shows it: the first server, the second, and the
// others still separated by ";".
#pragma once

#include <string>
#include <string_view>

namespace quarnix::setup {

struct MailServerFields {
  std::string first;
  std::string second;
  std::string others;
};

// The first ";" splits off the second server, the next ";" the others; every part trimmed.
MailServerFields SplitMailServers(std::string_view list);

// First, then ";" and the second when there is one, then ";" and the others when there are
// any; ";" at the start removed. Nothing else is trimmed or checked.
std::string JoinMailServers(const MailServerFields& fields);

}  // namespace quarnix::setup
