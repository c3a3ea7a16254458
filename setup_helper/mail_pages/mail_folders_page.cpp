/*
 * Builds the mail folders page: spool, recycle bin and log folder fields, each with a browse
 * button and a hint, plus an optional account used for network shares. OnOpenPage fills the hints,
 * loads each folder from its setting or from a default below InstallationPath, and loads the
 * account with ReadSecretSetting. OnPageClick sends the three browse buttons to the FolderBrowser
 * given to the constructor and copies a chosen folder into its field. OnNext first tries one share
 * connection, then checks each non-empty folder with MailFolderReady in the order spool, recycle
 * bin, log, then checks the account lengths. Only then does it write every setting, including two
 * new change markers; any failure returns false before anything is written.
 */
#include "setup_helper/mail_pages/mail_folders_page.h"

#include <utility>

#include "setup_helper/mail_pages/hint_box.h"
#include "setup_helper/mail_pages/mail_settings.h"
#include "setup_helper/setup_resources.h"
#include "shared/mail_folder.h"
#include "shared/secret_cipher.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::kNoId;

constexpr int kSpoolHint = 2009;
constexpr int kRecycleBinHint = 2010;
constexpr int kLogHint = 2011;
constexpr int kAccountHint = 2012;

// The stored folder, or its place below InstallationPath ("" without one).
std::string FolderSetting(std::string_view name, std::string_view below_installation) {
  std::string folder;
  // A stored value is used as it is, even when it is empty.
  if (ReadSettingText(name, &folder)) return folder;
  std::string installation;
  if (!ReadSettingText(shared::kInstallationPath, &installation)) return "";
  // The two parts are joined with no separator added, so any separator has to be in the suffix.
  return installation + std::string(below_installation);
}

}  // namespace

MailFoldersPage::MailFoldersPage(FolderBrowser browse)
    : WizardPage(
          FrameKind::kOtherPage, kMailServiceBanner, /*foreground=*/false,
          {{kNoId, ControlKind::kStatic, "Spool Folder", {17, 55, 40, 8}},
           {kSpoolEdit, ControlKind::kEdit, "", {88, 53, 203, 12}},
           {kSpoolBrowse, ControlKind::kPushButton, "...", {296, 53, 20, 12}},
           HintBox(kSpoolHint, {88, 68, 227, 17}),
           {kNoId, ControlKind::kStatic, "Recyclebin Folder", {17, 91, 58, 8}},
           {kRecycleBinEdit, ControlKind::kEdit, "", {88, 88, 203, 12}},
           {kRecycleBinBrowse, ControlKind::kPushButton, "...", {296, 88, 20, 13}},
           HintBox(kRecycleBinHint, {88, 104, 227, 17}),
           {kNoId, ControlKind::kStatic, "Log Folder", {17, 126, 34, 8}},
           {kLogEdit, ControlKind::kEdit, "", {88, 123, 203, 12}},
           {kLogBrowse, ControlKind::kPushButton, "...", {296, 123, 20, 13}},
           HintBox(kLogHint, {88, 139, 227, 12}),
           {kNoId, ControlKind::kStatic, "User Name (Optional)", {17, 154, 68, 8}},
           {kUserNameEdit, ControlKind::kEdit, "", {88, 152, 74, 12}},
           {kNoId, ControlKind::kStatic, "Password (Optional)", {176, 154, 64, 8}},
           {kPasswordEdit, ControlKind::kPasswordEdit, "", {242, 152, 74, 12}},
           HintBox(kAccountHint, {88, 168, 227, 16})}),
      browse_(std::move(browse)) {
  // These bindings tie each edit box to its public string, which OnPageClick and OnNext read and
  // change.
  BindText(kSpoolEdit, &spool);
  BindText(kRecycleBinEdit, &recycle_bin);
  BindText(kLogEdit, &log);
  BindText(kUserNameEdit, &user_name);
  BindText(kPasswordEdit, &password);
}

void MailFoldersPage::OnOpenPage() {
  control(kSpoolHint).text =
      "This path is where spool files are stored. On high traffic service this can take a lot "
      "of space.";
  control(kRecycleBinHint).text =
      "This path is where undeliverable files are stored. On high traffic service this can take "
      "a lot of space.";
  control(kLogHint).text = "This path is where log files are stored.";
  control(kAccountHint).text =
      "This is valid user name and password for accessing network spool and undeliverable paths "
      "like \\\\server\\share\\spool.";
  // The default spool folder is the mail root folder followed by the spool folder.
  spool = FolderSetting(shared::kMailPath, std::string(kMailRootFolder) + std::string(kSpoolFolder));
  recycle_bin = FolderSetting(shared::kMailRecycleBin, kDefaultRecycleBinFolder);
  log = FolderSetting(shared::kMailLog, std::string(kMailRootFolder) + std::string(kLogFolder));
  user_name = ReadSecretSetting(shared::kUserName);
  password = ReadSecretSetting(shared::kPassword);
}

void MailFoldersPage::OnPageClick(int id) {
  // Maps each browse button to the field it fills; any other ID gives null.
  std::string* field = id == kSpoolBrowse        ? &spool
                       : id == kRecycleBinBrowse ? &recycle_bin
                       : id == kLogBrowse        ? &log
                                                 : nullptr;
  // Other clicks are ignored, and so is a page built without a browser.
  if (field == nullptr || !browse_) return;
  const std::string chosen = browse_();
  // A cancelled browse gives "", which leaves the field as it was.
  if (chosen.empty()) return;
  *field = chosen;
  // Copies the members back into the controls so the edit box shows the folder just chosen.
  UpdateData(false);
}

bool MailFoldersPage::OnNext() {
  // One connection is enough when both folders lie on shares; the log folder is never
  // connected. The outcome is not reported: the folder checks decide.
  bool connected = false;
  // Only the spool server is tried first. If that connection succeeds, the recycle bin's server is
  // not tried; if the spool folder is local, the recycle bin's server is tried.
  if (shared::IsNetworkPath(spool)) {
    connected = shared::ConnectShareServer(shared::NetworkServerName(spool), user_name, password);
  }
  if (!connected && shared::IsNetworkPath(recycle_bin)) {
    shared::ConnectShareServer(shared::NetworkServerName(recycle_bin), user_name, password);
  }
  // A field left empty names no folder: it is stored as it is, with nothing to make.
  const struct {
    // References to the members, so the loop checks the values the user has just entered.
    const std::string& path;
    const char* message;
    int focus;
  } folders[] = {{spool, kSpoolMessage, kSpoolEdit},
                 {recycle_bin, kRecycleBinMessage, kRecycleBinEdit},
                 {log, kLogMessage, kLogEdit}};
  for (const auto& folder : folders) {
    if (folder.path.empty()) continue;
    // The first folder that fails stops the loop with its own message and moves focus to its edit.
    if (!shared::MailFolderReady(folder.path)) {
      Severe(folder.message, folder.focus);
      return false;
    }
  }
  // The account is stored only encrypted: a value the cipher refuses (too long) keeps the user
  // on the page before anything is written.
  const struct {
    const std::string& plain;
    int focus;
  } secrets[] = {{user_name, kUserNameEdit}, {password, kPasswordEdit}};
  for (const auto& secret : secrets) {
    // Both lengths are checked before any setting is written, so a value that is too long leaves
    // nothing half stored.
    if (secret.plain.size() > shared::kSecretMaxLength) {
      Severe(shared::kSecretTooLongMessage, secret.focus);
      return false;
    }
  }
  WriteSettingText(shared::kMailPath, spool);
  WriteSettingText(shared::kMailRecycleBin, recycle_bin);
  WriteSettingText(shared::kMailLog, log);
  // Each call draws a new marker, so the two flags get different values, and both are rewritten on
  // every Next.
  WriteSettingText(shared::kMailFlag, MakeChangeMarker());
  WriteSettingText(shared::kHostFlag, MakeChangeMarker());
  WriteSecretSetting(shared::kUserName, user_name);
  WriteSecretSetting(shared::kPassword, password);
  return true;
}

}  // namespace quarnix::setup
