// The mail root page (dialog 2014) of simple mode: one root folder, below which the mail
// service's spool, undeliverable-mail and log folders are made ("/QelSMTP/Spool", ...). Next
// makes the folders and stores their paths; the caller then writes every other default.
#pragma once

#include <string>

#include "setup_helper/mail_pages/folder_browser.h"
#include "setup_helper/wizard_page.h"

namespace quarnix::setup {

inline constexpr int kMailRootEdit = 2001;
inline constexpr int kMailRootBrowse = 2003;
inline constexpr int kMailRootHint = 2033;

inline constexpr const char* kMailRootMessage =
    "Setup is unable to create mails root path, please enter valid root path for QelSMTP";
inline constexpr const char* kRootSpoolMessage =
    "Setup is unable to create spool folder, please enter valid root path for QelSMTP";
inline constexpr const char* kRootRecycleBinMessage =
    "Setup is unable to create undeliverable folder, please enter valid root path for QelSMTP";
inline constexpr const char* kRootLogMessage =
    "Setup is unable to create log folder, please enter valid root path for QelSMTP";

class MailRootPage : public WizardPage {
 public:
  explicit MailRootPage(FolderBrowser browse);

  std::string root;

 protected:
  void OnOpenPage() override;
  bool OnNext() override;
  void OnPageClick(int id) override;

 private:
  FolderBrowser browse_;
};

}  // namespace quarnix::setup
