/*
 * Converts the MailServersInfo text to the mail servers page's three fields and back.
 * SplitMailServers cuts at most twice, so every later ";" stays inside the others field, and
 * JoinMailServers rebuilds the text from whichever fields are non-empty.
 */
#include "setup_helper/mail_pages/mail_server_list.h"

#include "platform/text/text.h"

namespace quarnix::setup {
namespace {

// `*head` keeps the trimmed part before the first ";"; the trimmed rest goes to `*tail`.
void SplitAtSemicolon(std::string* head, std::string* tail) {
  // Without a ";" both strings are left as they were, so a single server stays whole in `*head`
  // and `*tail` keeps its earlier value.
  const std::size_t separator = head->find(';');
  if (separator == std::string::npos) return;
  *tail = platform::Trim(std::string_view(*head).substr(separator + 1));
  *head = platform::Trim(std::string_view(*head).substr(0, separator));
}

void RemoveLeadingSemicolons(std::string* text) {
  const std::size_t start = text->find_first_not_of(';');
  // A text made only of ";" has no other character, so npos erases all of it.
  text->erase(0, start == std::string::npos ? text->size() : start);
}

}  // namespace

MailServerFields SplitMailServers(std::string_view list) {
  MailServerFields fields;
  fields.first = platform::Trim(list);
  SplitAtSemicolon(&fields.first, &fields.second);
  SplitAtSemicolon(&fields.second, &fields.others);
  return fields;
}

std::string JoinMailServers(const MailServerFields& fields) {
  std::string list = fields.first;
  if (!fields.second.empty()) list += ";" + fields.second;
  // This runs before the others are appended, to drop the ";" a blank first field leaves. For
  // example, {"", "b", "c"} becomes ";b", then "b", then "b;c".
  RemoveLeadingSemicolons(&list);
  if (!fields.others.empty()) list += ";" + fields.others;
  RemoveLeadingSemicolons(&list);
  return list;
}

}  // namespace quarnix::setup
