// The host log page (dialog 2015), last of advanced mode: which fields the mail service writes
// into its host log, and whether (and after how many days) it deletes the log.
#pragma once

#include <cstdint>

#include "setup_helper/mail_pages/host_log_fields.h"
#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

// The check box of field n is kFirstFieldCheck + n.
inline constexpr int kFirstFieldCheck = 2036;
inline constexpr int kDeleteHostLogCheck = 2047;
inline constexpr int kDaysEdit = 2048;

class HostLogPage : public WizardPage {
 public:
  HostLogPage();

  HostLogFieldFlags fields{};
  int delete_host_log = 1;
  std::uint32_t days = 7;

 protected:
  void OnOpenPage() override;
  bool OnNext() override;
};

}  // namespace quarnix::setup
