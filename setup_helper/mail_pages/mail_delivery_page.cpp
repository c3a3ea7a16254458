/*
 * Builds the mail delivery page: three number edits and a logging combo box, each with a hint box
 * below it. OnOpenPage reads the stored values and replaces any that are missing or out of range
 * with a default (1 retry, 5 seconds, 40 threads, Error Logging). OnNext checks retries 0 to 3,
 * timer 3 to 15 and threads 1 to 256 in that order. The first value that fails shows its severe
 * message and moves focus to its edit, and nothing is written. Only when all checks pass are all
 * four settings stored.
 */
#include "setup_helper/mail_pages/mail_delivery_page.h"

#include <cstdint>
#include <iterator>

#include "setup_helper/mail_pages/hint_box.h"
#include "setup_helper/mail_pages/mail_settings.h"
#include "setup_helper/setup_resources.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

constexpr int kRetriesHint = 2014;
constexpr int kTimerHint = 2015;
constexpr int kThreadsHint = 2016;
constexpr int kHostLoggingHint = 2018;

// The stored number, or `fallback` when it is missing or outside first..last.
std::uint32_t NumberSetting(std::string_view name, std::uint32_t fallback, std::uint32_t first,
                            std::uint32_t last) {
  std::uint32_t number = 0;
  // For example, a stored timer of 20 with a range of 3 to 15 gives the fallback of 5; an
  // unreadable setting also gives the fallback.
  if (!ReadSettingNumber(name, &number) || number < first || number > last) return fallback;
  return number;
}

}  // namespace

MailDeliveryPage::MailDeliveryPage()
    : WizardPage(FrameKind::kOtherPage, kMailServiceBanner, /*foreground=*/false,
                 {{kNoId, ControlKind::kStatic, "Mail Retries", {17, 56, 38, 8}},
                  {kRetriesEdit, ControlKind::kEdit, "", {81, 54, 19, 12}},
                  {kNoId, ControlKind::kStatic, "Times (0:3)", {103, 56, 36, 8}},
                  HintBox(kRetriesHint, {81, 68, 235, 16}),
                  {kNoId, ControlKind::kStatic, "Spool Timer", {17, 90, 38, 8}},
                  {kTimerEdit, ControlKind::kEdit, "", {81, 88, 19, 12}},
                  {kNoId, ControlKind::kStatic, "Seconds (3:15)", {103, 90, 49, 8}},
                  HintBox(kTimerHint, {81, 102, 235, 16}),
                  {kNoId, ControlKind::kStatic, "Mail Threads", {17, 124, 42, 8}},
                  {kThreadsEdit, ControlKind::kEdit, "", {81, 122, 19, 12}},
                  {kNoId, ControlKind::kStatic, "Threads", {103, 124, 27, 8}},
                  HintBox(kThreadsHint, {81, 136, 235, 16}),
                  {kNoId, ControlKind::kStatic, "Host Logging", {17, 157, 43, 8}},
                  {kHostLoggingCombo, ControlKind::kComboBox, "", {81, 155, 76, 55}},
                  HintBox(kHostLoggingHint, {81, 170, 235, 12})}) {
  BindUnsigned(kRetriesEdit, &retries);
  BindUnsigned(kTimerEdit, &timer);
  BindUnsigned(kThreadsEdit, &threads);
  BindChoice(kHostLoggingCombo, &host_logging);
  // The items follow kHostLoggingTypes, so the index chosen is the number stored, from 0 to 2.
  control(kHostLoggingCombo).items.assign(std::begin(kHostLoggingTypes), std::end(kHostLoggingTypes));
}

void MailDeliveryPage::OnOpenPage() {
  control(kRetriesHint).text =
      "This is number of retries, indicate how many times QelSMTP service will retry to send a "
      "mail. Valid range is 0-3.";
  control(kTimerHint).text =
      "This is time interval in seconds for which QelSMTP service will process on spool files. "
      "Valid range is 3-15.";
  control(kThreadsHint).text =
      "This is number of simultaneous threads to be created at a time by QelSMTP service for "
      "sending mails.";
  control(kHostLoggingHint).text = "Please select host level logging type.";
  retries = NumberSetting(shared::kMailRetries, 1, 0, 3);
  timer = NumberSetting(shared::kMailTimer, 5, 3, 15);
  // On open, any stored thread count is accepted, including 0 or more than 256; such a value is
  // shown and then refused by the check in OnNext.
  threads = NumberSetting(shared::kMailThreads, 40, 0, UINT32_MAX);
  // The range of 0 to 2 keeps the cast value within the combo box's three items.
  host_logging = static_cast<int>(NumberSetting(shared::kHostLogging, 1, 0, 2));
}

bool MailDeliveryPage::OnNext() {
  // retries is unsigned, so only the upper bound needs checking.
  if (retries > 3) {
    Severe(kRetriesMessage, kRetriesEdit);
    return false;
  }
  if (timer < 3 || timer > 15) {
    Severe(kTimerMessage, kTimerEdit);
    return false;
  }
  if (threads == 0 || threads > 256) {
    Severe(kThreadsMessage, kThreadsEdit);
    return false;
  }
  // Reached only after all three checks pass, so a refused page stores none of the values.
  WriteSettingNumber(shared::kMailRetries, retries);
  WriteSettingNumber(shared::kMailTimer, timer);
  WriteSettingNumber(shared::kMailThreads, threads);
  WriteSettingNumber(shared::kHostLogging, static_cast<std::uint32_t>(host_logging));
  return true;
}

}  // namespace quarnix::setup
