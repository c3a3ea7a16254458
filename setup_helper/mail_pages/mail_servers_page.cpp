/*
 * Fills the mail servers page from the settings store when it opens, lets Verify and Test DNS
 * probe a server in place, and on Next checks the DNS time-out and writes the five settings back.
 * On open, DNSLookup, DNSServer, FinallyDD, DNSTimeout and MailServersInfo are read, and the last
 * is split into three fields; Next joins those fields again before storing them. A probe only
 * reads the bound fields and stores nothing, so only Next changes the store.
 */
#include "setup_helper/mail_pages/mail_servers_page.h"

#include "platform/socket/network_params.h"
#include "platform/ui/page_runner.h"
#include "setup_helper/mail_pages/hint_box.h"
#include "setup_helper/mail_pages/mail_server_list.h"
#include "setup_helper/mail_pages/mail_settings.h"
#include "setup_helper/setup_resources.h"
#include "shared/server_probes.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

constexpr int kServersHint = 2030;
constexpr int kDirectDeliverHint = 2031;

// A stored 0 or 1; 1 for anything else.
int FlagSetting(std::string_view name) {
  // The 1 is kept when the read fails, so a missing value also gives 1.
  std::uint32_t number = 1;
  return ReadSettingNumber(name, &number) && number == 0 ? 0 : 1;
}

}  // namespace

// Lays out the controls, then binds each input to the public field that OnOpenPage fills and
// OnNext writes.
MailServersPage::MailServersPage()
    : WizardPage(
          FrameKind::kOtherPage, kMailServiceBanner, /*foreground=*/false,
          {{kExternalServersRadio, ControlKind::kRadioButton, "External SMTP Servers", {17, 54, 89, 10}},
           {kNoId, ControlKind::kStatic, "1st Server", {29, 67, 33, 8}},
           {kFirstServerEdit, ControlKind::kEdit, "", {70, 65, 68, 12}},
           {kVerifyFirstButton, ControlKind::kPushButton, "Verify", {139, 65, 30, 12}},
           {kNoId, ControlKind::kStatic, "2nd Server", {174, 67, 36, 8}},
           {kSecondServerEdit, ControlKind::kEdit, "", {218, 65, 68, 12}},
           {kVerifySecondButton, ControlKind::kPushButton, "Verify", {287, 65, 30, 12}},
           {kNoId, ControlKind::kStatic, "Other SMTP Servers", {29, 82, 66, 8}},
           {kOtherServersEdit, ControlKind::kEdit, "", {105, 80, 211, 12}},
           {kFallbackCheck, ControlKind::kCheckBox,
            "Direct Deliver in case external or specified SMTP server fails", {29, 95, 205, 10}},
           HintBox(kServersHint, {29, 106, 287, 34}),
           {kDirectDeliverRadio, ControlKind::kRadioButton, "Direct Deliver", {17, 139, 59, 10}},
           {kNoId, ControlKind::kStatic, "DNS Server", {29, 151, 39, 8}},
           {kDnsServerEdit, ControlKind::kEdit, "", {75, 150, 89, 12}},
           {kTestDnsButton, ControlKind::kPushButton, "Test DNS", {166, 150, 42, 12}},
           {kNoId, ControlKind::kStatic, "DNS Timeout", {225, 152, 44, 8}},
           {kDnsTimeoutEdit, ControlKind::kEdit, "", {276, 150, 41, 12}},
           HintBox(kDirectDeliverHint, {29, 164, 287, 18})}) {
  // The radios are listed in value order, so external servers is 0 and direct delivery 1, as
  // DNSLookup stores them.
  BindRadioGroup({kExternalServersRadio, kDirectDeliverRadio}, &delivery_mode);
  BindText(kFirstServerEdit, &first_server);
  BindText(kSecondServerEdit, &second_server);
  BindText(kOtherServersEdit, &other_servers);
  BindCheck(kFallbackCheck, &fallback);
  BindText(kDnsServerEdit, &dns_server);
  BindUnsigned(kDnsTimeoutEdit, &dns_timeout);
}

void MailServersPage::OnOpenPage() {
  control(kServersHint).text =
      "Please specify external SMTP servers which you want QelSMTP to use for sending mail "
      "messages. Our QelSMTP supports multiple SMTP servers. So if you have more SMTP servers, "
      "write a semicolon ; separated list of your SMTP servers. If your SMTP server's port is "
      "other then 25 (default) then write it as SMTPServer:NewPort.";
  control(kDirectDeliverHint).text =
      "Use this if you don't want to use any external SMTP server and want QelSMTP to deliver "
      "mail message directly to reciepient's SMTP server.";
  // DNSLookup is the delivery mode itself: a missing value or any value but 0 selects direct
  // delivery.
  delivery_mode = FlagSetting(shared::kDnsLookup);
  // A DNS server stored empty means the system's own.
  dns_server.clear();
  // A failed read leaves the field empty. Only a value that was read and found empty is replaced
  // by the system's DNS server.
  if (ReadSettingText(shared::kDnsServer, &dns_server) && dns_server.empty()) {
    dns_server = platform::SystemDnsServer();
  }
  fallback = FlagSetting(shared::kFinallyDd);
  // Zero or missing becomes 1, so the page never opens with the value its OnNext refuses.
  if (!ReadSettingNumber(shared::kDnsTimeout, &dns_timeout) || dns_timeout == 0) dns_timeout = 1;
  std::string servers;
  // A missing list leaves `servers` empty, so all three server fields open blank.
  ReadSettingText(shared::kMailServersInfo, &servers);
  MailServerFields fields = SplitMailServers(servers);
  first_server = std::move(fields.first);
  second_server = std::move(fields.second);
  other_servers = std::move(fields.others);
}

void MailServersPage::OnPageClick(int id) {
  // Clicks on any other control are ignored here.
  if (id == kVerifyFirstButton || id == kVerifySecondButton || id == kTestDnsButton) RunProbe(id);
}

void MailServersPage::RunProbe(int button) {
  // The button is disabled and repainted first, so the disabled state is drawn before the blocking
  // probe ties up the page's thread.
  control(button).enabled = false;
  if (runner() != nullptr) runner()->Repaint(*this);
  std::string detail;  // a diagnostic only: the user sees the outcome
  std::string outcome;
  if (button == kTestDnsButton) {
    // The whole DNS text is the host and the port is fixed, so "host:53" is not split and fails as
    // a host name.
    const bool passed = shared::ProbeDnsServer(dns_server, shared::kDnsServerPort, &detail);
    outcome = passed ? shared::kDnsServerVerified : shared::kDnsServerUnverified;
  } else {
    // A host without ":port" gets the mail server port; the field's text is probed as bound,
    // without trimming.
    const std::string& server = button == kVerifyFirstButton ? first_server : second_server;
    const shared::ServerAddress address = shared::SplitServerAddress(server, shared::kMailServerPort);
    const bool passed = shared::ProbeMailServer(address.host, address.port, &detail);
    outcome = passed ? shared::kMailServerVerified : shared::kMailServerUnverified;
  }
  // The message carries the page's caption and no icon.
  Post({layout().caption, outcome, platform::ui::MessageIcon::kNone, false});
  // Re-enabled whatever the outcome.
  control(button).enabled = true;
}

bool MailServersPage::OnNext() {
  // A time-out of 0 reports kDnsTimeoutMessage against the time-out edit and returns false before
  // any write, so the store keeps its old values.
  if (dns_timeout == 0) {
    Severe(kDnsTimeoutMessage, kDnsTimeoutEdit);
    return false;
  }
  // None of the five writes is checked, so a failed write still lets the page close.
  WriteSettingNumber(shared::kDnsLookup, static_cast<std::uint32_t>(delivery_mode));
  WriteSettingText(shared::kDnsServer, dns_server);
  WriteSettingNumber(shared::kFinallyDd, static_cast<std::uint32_t>(fallback));
  WriteSettingNumber(shared::kDnsTimeout, dns_timeout);
  // For example, first "a", second "" and others "c;d" are stored as "a;c;d".
  WriteSettingText(shared::kMailServersInfo,
                   JoinMailServers({first_server, second_server, other_servers}));
  return true;
}

}  // namespace quarnix::setup
