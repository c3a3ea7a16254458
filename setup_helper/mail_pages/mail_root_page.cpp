/*
 * Shows the mail service's single root-folder page, prefilled from the installation path. On Next
 * it makes a QelSMTP folder below the root with spool, recycle-bin and log subfolders, then stores
 * the three subfolder paths. A browse button replaces the root with a folder chosen through the
 * injected browser.
 */
#include "setup_helper/mail_pages/mail_root_page.h"

#include <utility>

#include "setup_helper/mail_pages/hint_box.h"
#include "setup_helper/mail_pages/mail_settings.h"
#include "setup_helper/setup_resources.h"
#include "shared/mail_folder.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

constexpr const char* kHint =
    "This path is where spool files, undeliverable files and host level log files are stored. "
    "On high traffic service this can take a lot of space.";

}  // namespace

MailRootPage::MailRootPage(FolderBrowser browse)
    : WizardPage(FrameKind::kOtherPage, kMailServiceBanner, /*foreground=*/true,
                 {{kNoId, ControlKind::kStatic, "Mails Root Path", {17, 55, 51, 8}},
                  {kMailRootEdit, ControlKind::kEdit, "", {88, 53, 203, 12}},
                  {kMailRootBrowse, ControlKind::kPushButton, "...", {296, 53, 20, 12}},
                  HintBox(kMailRootHint, {88, 70, 228, 25})}),
      browse_(std::move(browse)) {
  // With the edit bound to root, UpdateData(false) pushes root into the control.
  BindText(kMailRootEdit, &root);
}

void MailRootPage::OnOpenPage() {
  control(kMailRootHint).text = kHint;
  // A root that is already set is kept; only an empty one is filled from the installation path.
  if (root.empty()) ReadSettingText(shared::kInstallationPath, &root);
}

void MailRootPage::OnPageClick(int id) {
  // A null browser makes the button do nothing.
  if (id != kMailRootBrowse || !browse_) return;
  const std::string chosen = browse_();
  // An empty answer leaves the field unchanged.
  if (chosen.empty()) return;
  root = chosen;
  UpdateData(false);
}

bool MailRootPage::OnNext() {
  // An empty root names no folder: the first folder to make would be the empty prefix.
  if (root.empty()) {
    Severe(kMailRootMessage, kMailRootEdit);
    return false;
  }
  std::string base = root;  // the field itself keeps what the user typed
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string mail_root = base + std::string(kMailRootFolder);
  const struct {
    std::string path;
    const char* message;
  } folders[] = {{mail_root, kMailRootMessage},
                 {mail_root + std::string(kSpoolFolder), kRootSpoolMessage},
                 {mail_root + std::string(kRecycleBinFolder), kRootRecycleBinMessage},
                 {mail_root + std::string(kLogFolder), kRootLogMessage}};
  // Folders are made parent first, and the first failure reports that folder's own message.
  // Nothing is written unless all four are ready.
  for (const auto& folder : folders) {
    if (!shared::MailFolderReady(folder.path)) {
      Severe(folder.message, kMailRootEdit);
      return false;
    }
  }
  WriteSettingText(shared::kMailPath, folders[1].path);
  WriteSettingText(shared::kMailRecycleBin, folders[2].path);
  WriteSettingText(shared::kMailLog, folders[3].path);
  return true;
}

}  // namespace quarnix::setup
