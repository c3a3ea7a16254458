/*
 * Answers the mail-service pages through a scripted page runner instead of a display. With no
 * advanced values one script serves the simple-mode page, typing MailRoot when given and pressing
 * Next; otherwise four scripts, one per page index, each apply every given value that kAnswered
 * places on their page and press Next. A page left open after Next has refused, and its script
 * records the refused answer's name. RunQelSmtpSettings runs the pages with these scripts, and
 * anything short of finishing becomes a message naming section QelSMTP, the refused answer and the
 * page's first message.
 */
#include "tools/quarnix-setup/mail_service_answers.h"

#include <string_view>

#include "platform/ui/scripted_page_runner.h"
#include "setup_helper/mail_pages/host_log_page.h"
#include "setup_helper/mail_pages/mail_delivery_page.h"
#include "setup_helper/mail_pages/mail_folders_page.h"
#include "setup_helper/mail_pages/mail_root_page.h"
#include "setup_helper/mail_pages/mail_server_list.h"
#include "setup_helper/mail_pages/mail_servers_page.h"
#include "setup_helper/mail_pages/qel_smtp_settings.h"
#include "shared/vendor_key.h"

namespace quarnix::tools {
namespace {

using platform::ui::Page;

// How Answer turns an answer's text into typing or clicks on its control.
enum class Kind { kText, kRadio, kCheck, kList, kServers, kFields };

// Where an answer goes: its page (0 to 3 in the order advanced mode shows them) and control.
struct Answered {
  std::string_view name;
  int page;
  int id;
  Kind kind;
};

// A given value whose key has no entry here is applied on no page.
constexpr Answered kAnswered[] = {
    {shared::kMailPath, 0, setup::kSpoolEdit, Kind::kText},
    {shared::kMailRecycleBin, 0, setup::kRecycleBinEdit, Kind::kText},
    {shared::kMailLog, 0, setup::kLogEdit, Kind::kText},
    {shared::kUserName, 0, setup::kUserNameEdit, Kind::kText},
    {shared::kPassword, 0, setup::kPasswordEdit, Kind::kText},
    {shared::kMailRetries, 1, setup::kRetriesEdit, Kind::kText},
    {shared::kMailTimer, 1, setup::kTimerEdit, Kind::kText},
    {shared::kMailThreads, 1, setup::kThreadsEdit, Kind::kText},
    {shared::kHostLogging, 1, setup::kHostLoggingCombo, Kind::kList},
    {shared::kDnsLookup, 2, setup::kExternalServersRadio, Kind::kRadio},
    {shared::kDnsServer, 2, setup::kDnsServerEdit, Kind::kText},
    {shared::kFinallyDd, 2, setup::kFallbackCheck, Kind::kCheck},
    {shared::kDnsTimeout, 2, setup::kDnsTimeoutEdit, Kind::kText},
    {shared::kMailServersInfo, 2, setup::kFirstServerEdit, Kind::kServers},
    {shared::kHostLoggingFields, 3, setup::kFirstFieldCheck, Kind::kFields},
    {shared::kDeleteHostLog, 3, setup::kDeleteHostLogCheck, Kind::kCheck},
    {shared::kDeleteHostLogDays, 3, setup::kDaysEdit, Kind::kText},
};

// Ticks a check box when it is not as wanted.
void Tick(Page& page, int id, bool wanted) {
  // Clicking only on a mismatch leaves a box that already matches untouched.
  if (page.control(id).checked != wanted) page.Click(id);
}

void Answer(Page& page, const Answered& answered, const std::string& value) {
  switch (answered.kind) {
    case Kind::kText:
      page.ChangeText(answered.id, value);
      break;
    case Kind::kRadio:
      // "0" picks the external-servers radio button and any other value direct delivery, whichever
      // control the entry names.
      page.Click(value == "0" ? setup::kExternalServersRadio : setup::kDirectDeliverRadio);
      break;
    case Kind::kCheck:
      // Only "1" ticks the box; any other text, "0" included, clears it.
      Tick(page, answered.id, value == "1");
      break;
    case Kind::kList:
      // The first character, read as a digit, indexes the list texts: HostLogging=2 selects
      // kHostLoggingTypes[2].
      page.ChangeText(answered.id, setup::kHostLoggingTypes[value[0] - '0']);
      break;
    case Kind::kServers: {
      // Split as the page splits the stored list, so it is written back the same way.
      const setup::MailServerFields fields = setup::SplitMailServers(value);
      page.ChangeText(setup::kFirstServerEdit, fields.first);
      page.ChangeText(setup::kSecondServerEdit, fields.second);
      page.ChangeText(setup::kOtherServersEdit, fields.others);
      break;
    }
    case Kind::kFields: {
      // A field box is ticked exactly when its index is among the parsed flags: "9,0" ticks boxes
      // 0 and 9 and clears the rest.
      const setup::HostLogFieldFlags flags = setup::ParseHostLoggingFields(value);
      for (int field = 0; field < setup::kHostLogFieldCount; ++field) {
        Tick(page, setup::kFirstFieldCheck + field, flags[field] != 0);
      }
      break;
    }
  }
}

// The answer whose control holds the focus after a refusal; the text fields of a page are
// those its answers can refuse.
std::string_view AnswerAt(int page_index, int focus) {
  // Returns "" when no answer of that page sits on the focused control, and the message then names
  // no answer.
  for (const Answered& answered : kAnswered) {
    if (answered.page == page_index && answered.id == focus) return answered.name;
  }
  return "";
}

}  // namespace

std::string AnswerMailServicePages(const MailServiceAnswers& answers) {
  platform::ui::ScriptedPageRunner runner;
  std::string refused;  // the answer the refusing page put the focus on
  const bool simple = answers.values.empty();
  if (simple) {
    runner.Add([&answers, &refused](Page& page) {
      if (answers.mail_root) page.ChangeText(setup::kMailRootEdit, *answers.mail_root);
      page.Click(setup::kNextButton);
      if (!page.closed()) refused = "MailRoot";
    });
  } else {
    for (int index = 0; index < 4; ++index) {
      runner.Add([&answers, &refused, index](Page& page) {
        // Each given value is matched against every entry, so values meant for other pages are
        // skipped here.
        for (const auto& [name, value] : answers.values) {
          for (const Answered& answered : kAnswered) {
            if (answered.page == index && answered.name == name) Answer(page, answered, value);
          }
        }
        page.Click(setup::kNextButton);
        // The control the refusing page focused names the refused answer, for example "MailTimer".
        if (!page.closed()) refused = std::string(AnswerAt(index, page.focus()));
      });
    }
  }
  // Simple mode passes 1 and advanced mode 0 as the third argument; only kQelSmtpFinished counts
  // as success.
  if (setup::RunQelSmtpSettings(runner, 0, simple ? 1 : 0, nullptr) == setup::kQelSmtpFinished) {
    return "";
  }
  const std::string message = runner.messages().empty() ? "The mail-service settings were not accepted."
                                                        : runner.messages().front().text;
  // Gives, for example, "Section QelSMTP, MailTimer: Setup is unable to set spool timer value,
  // ..."; with no refused name the comma part is left out.
  return "Section QelSMTP" + (refused.empty() ? std::string() : ", " + refused) + ": " + message;
}

}  // namespace quarnix::tools
