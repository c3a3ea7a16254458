// The mail servers page (dialog 2011): whether the mail service relays through external SMTP
// servers (delivery mode 0) or delivers directly (1), the servers of MailServersInfo in three
// fields, direct delivery as the fallback, the DNS server and its time-out. Verify and Test DNS
// try a server on the spot, on the page's thread, their button disabled meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

inline constexpr int kExternalServersRadio = 2025;
inline constexpr int kDirectDeliverRadio = 2026;
inline constexpr int kFirstServerEdit = 2019;
inline constexpr int kSecondServerEdit = 2020;
inline constexpr int kOtherServersEdit = 2021;
inline constexpr int kVerifyFirstButton = 2022;
inline constexpr int kVerifySecondButton = 2023;
inline constexpr int kFallbackCheck = 2032;
inline constexpr int kDnsServerEdit = 2027;
inline constexpr int kTestDnsButton = 2028;
inline constexpr int kDnsTimeoutEdit = 2029;

inline constexpr const char* kDnsTimeoutMessage =
    "Setup is unable to set DNS timeout, as you have specified an invalid value, please enter "
    "valid DNS timeout value";

class MailServersPage : public WizardPage {
 public:
  MailServersPage();

  int delivery_mode = 1;  // 0 external SMTP servers, 1 direct delivery
  std::string first_server;
  std::string second_server;
  std::string other_servers;
  int fallback = 1;  // FinallyDD
  std::string dns_server;
  std::uint32_t dns_timeout = 1;

 protected:
  void OnOpenPage() override;
  bool OnNext() override;
  void OnPageClick(int id) override;

 private:
  // Runs the probe of a Verify or Test DNS button with the button disabled, then says in a
  // message box how it went.
  void RunProbe(int button);
};

}  // namespace quarnix::setup
