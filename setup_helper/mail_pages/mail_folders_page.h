// The mail folders page (dialog 2001), first of advanced mode: the spool, undeliverable-mail
// (recycle-bin) and log folders, and the account for folders on network shares. Next makes
// the folders and stores them, two new change markers and the encrypted account.
#pragma once

#include <string>

#include "setup_helper/mail_pages/folder_browser.h"
#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

inline constexpr int kSpoolEdit = 2001;
inline constexpr int kSpoolBrowse = 2003;
inline constexpr int kRecycleBinEdit = 1007;
inline constexpr int kRecycleBinBrowse = 2004;
inline constexpr int kLogEdit = 1008;
inline constexpr int kLogBrowse = 2005;
inline constexpr int kUserNameEdit = 2013;
inline constexpr int kPasswordEdit = 1005;

inline constexpr const char* kSpoolMessage =
    "Setup is unable to create spool folder, please enter valid spool path for QelSMTP";
inline constexpr const char* kRecycleBinMessage =
    "Setup is unable to create undeliverable folder, please enter valid undeliverable path for "
    "QelSMTP";
inline constexpr const char* kLogMessage =
    "Setup is unable to create log folder, please enter valid log path for QelSMTP";

class MailFoldersPage : public WizardPage {
 public:
  explicit MailFoldersPage(FolderBrowser browse);

  std::string spool;
  std::string recycle_bin;
  std::string log;
  std::string user_name;
  std::string password;

 protected:
  void OnOpenPage() override;
  bool OnNext() override;
  void OnPageClick(int id) override;

 private:
  FolderBrowser browse_;
};

}  // namespace quarnix::setup
