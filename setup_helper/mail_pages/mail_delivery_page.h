// The mail delivery page (dialog 2009): how often the mail service retries a mail (0 to 3),
// its spool timer in seconds (3 to 15), its number of sending threads (1 to 256) and its
// host logging type.
#pragma once

#include <cstdint>

#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

inline constexpr int kRetriesEdit = 1008;
inline constexpr int kTimerEdit = 1009;
inline constexpr int kThreadsEdit = 1010;
inline constexpr int kHostLoggingCombo = 2017;

inline constexpr const char* kHostLoggingTypes[] = {"No Logging", "Error Logging",
                                                    "Complete Logging"};

inline constexpr const char* kRetriesMessage =
    "Setup is unable to set mail retries value, as it is out of range, please enter valid mail "
    "retries value";
inline constexpr const char* kTimerMessage =
    "Setup is unable to set spool timer value, as it is out of range, please enter valid spool "
    "timer value";
inline constexpr const char* kThreadsMessage =
    "Setup is unable to set total number of mail threads value, as it is out of range, please "
    "enter valid total number of mail threads value";

class MailDeliveryPage : public WizardPage {
 public:
  MailDeliveryPage();

  std::uint32_t retries = 1;
  std::uint32_t timer = 5;
  std::uint32_t threads = 40;
  int host_logging = 1;  // index into kHostLoggingTypes

 protected:
  void OnOpenPage() override;
  bool OnNext() override;
};

}  // namespace quarnix::setup
