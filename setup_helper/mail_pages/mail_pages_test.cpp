/*
 * Drives each mail-service wizard page through the fixture's simulated dialog and checks the
 * results. Each test opens a page with a back flag, changes control texts, clicks buttons, then
 * checks the shown controls, the messages raised and what reached the settings store.
 * Parameterised tables cover the folder checks of the root and folders pages and the range checks
 * of the delivery page. Each row names its input and the message and focus it expects. Refusals
 * are checked to keep the page open, while accepted Next clicks close it, clear the back flag and
 * write their values in a fixed order that WrittenNames shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/socket/network_params.h"
#include "setup_helper/mail_pages/host_log_page.h"
#include "setup_helper/mail_pages/mail_delivery_page.h"
#include "setup_helper/mail_pages/mail_folders_page.h"
#include "setup_helper/mail_pages/mail_root_page.h"
#include "setup_helper/mail_pages/mail_servers_page.h"
#include "setup_helper/mail_pages/testing/mail_test_fixture.h"
#include "shared/system_helpers.h"

namespace quarnix::setup {
namespace {

using platform::ui::kPositiveIntegerMessage;
using platform::ui::Message;
using shared::SystemHelpers;

// Each page opened as GetQelSMTPSettings opens it, its back flag set first.
template <typename PageType>
void OpenPage(PageType& page, int back_flag) {
  // The back flag is set before Open so the page sees it while opening; the root page tests show
  // Back disabled with 0 and enabled with 1.
  page.back_flag = back_flag;
  page.Open();
}

// A refusal shows exactly one message titled Severe with the exclamation icon, moves focus to the
// field at fault and keeps the page open. TakeMessages drains the queue, so a later call sees only
// messages raised since.
void ExpectSevere(platform::ui::Page& page, const char* text, int focus) {
  const std::vector<Message> messages = page.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Severe");
  EXPECT_EQ(messages[0].text, text);
  EXPECT_EQ(messages[0].icon, platform::ui::MessageIcon::kExclamation);
  EXPECT_EQ(page.focus(), focus);
  EXPECT_FALSE(page.closed());
}

// ---- Mail root page ------------------------------------------------------------------------

class MailRootPageTest : public MailSettingsTest {};

// With back flag 0 the root page opens with Back and Cancel disabled and in the foreground. Its
// root is the fixture's folder, which stands as the stored installation path.
TEST_F(MailRootPageTest, OpensWithTheInstallationFolderAndItsFrame) {
  MailRootPage page(nullptr);
  OpenPage(page, 0);
  EXPECT_EQ(page.control(kMailRootEdit).text, folder_.path());
  EXPECT_EQ(page.control(2033).text,
            "This path is where spool files, undeliverable files and host level log files are "
            "stored. On high traffic service this can take a lot of space.");
  EXPECT_FALSE(page.control(kBackButton).enabled);
  EXPECT_FALSE(page.control(kCancelButton).enabled);
  EXPECT_TRUE(page.layout().foreground);
  EXPECT_EQ(page.layout().banner, 2004);
  EXPECT_EQ(page.layout().caption, "InstallShield Wizard");

  // A second page opened with flag 1 shows Back enabled, so the flag alone decides that button.
  MailRootPage with_back(nullptr);
  OpenPage(with_back, 1);
  EXPECT_TRUE(with_back.control(kBackButton).enabled);
}

// With no stored installation path there is nothing to prefill, and the field opens empty rather
// than with some default.
TEST_F(MailRootPageTest, WithoutInstallationPathTheRootStaysEmpty) {
  Remove(shared::kInstallationPath);
  MailRootPage page(nullptr);
  OpenPage(page, 1);
  EXPECT_EQ(page.control(kMailRootEdit).text, "");
}

// One Next attempt on the root page: the typed root, an optional file put in the way, and either
// the expected message or the QelSMTP folder whose three subfolders get stored.
struct RootCase {
  const char* name;
  const char* root;         // "{}" stands for the scratch folder
  const char* in_the_way;   // a file made below the scratch folder first, or ""
  const char* message;      // nullptr: accepted
  const char* mail_root;    // the QelSMTP folder stored below, when accepted
};

// The refused rows show that each of the four folders, made in turn, can fail on its own. For
// example, a file at m/QelSMTP/Spool lets QelSMTP be made but stops at Spool with the spool
// message. TrailingSlashes shows the slashes dropped before QelSMTP is appended.
const RootCase kRootCases[] = {
    {"Plain", "{}/mail", "", nullptr, "{}/mail/QelSMTP"},
    {"TrailingSlashes", "{}/mail//", "", nullptr, "{}/mail/QelSMTP"},
    {"AlreadyThere", "{}", "", nullptr, "{}/QelSMTP"},
    {"Empty", "", "", kMailRootMessage, nullptr},
    {"Relative", "mail", "", kMailRootMessage, nullptr},
    {"Blank", " ", "", kMailRootMessage, nullptr},
    {"NetworkShare", "//mailhost/share", "", kMailRootMessage, nullptr},
    {"RootIsAFile", "{}/file", "file", kMailRootMessage, nullptr},
    {"QelSmtpIsAFile", "{}/m", "m/QelSMTP", kMailRootMessage, nullptr},
    {"SpoolIsAFile", "{}/m", "m/QelSMTP/Spool", kRootSpoolMessage, nullptr},
    {"RecycleBinIsAFile", "{}/m", "m/QelSMTP/RecycleBin", kRootRecycleBinMessage, nullptr},
    {"LogIsAFile", "{}/m", "m/QelSMTP/Log", kRootLogMessage, nullptr},
};

class MailRootNextTest : public MailSettingsTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(MailRootNextTest, MakesTheThreeFoldersAndStoresThemOrSaysWhichFailed) {
  const RootCase& c = GetParam();
  // An empty in_the_way makes no file; otherwise the file blocks a folder of the same name.
  if (*c.in_the_way != '\0') folder_.WriteFile(c.in_the_way, "x");
  MailRootPage page(nullptr);
  OpenPage(page, 1);
  page.ChangeText(kMailRootEdit, Expand(c.root));
  page.Click(kNextButton);
  if (c.message != nullptr) {
    ExpectSevere(page, c.message, kMailRootEdit);
    EXPECT_EQ(page.root, Expand(c.root));  // the field is left as typed
    // Stored answers <missing> for a name that was never written, so this proves nothing reached
    // the store.
    EXPECT_EQ(Stored(shared::kMailPath), "<missing>");
    // Next again: the same folders, the same message.
    page.Click(kNextButton);
    ExpectSevere(page, c.message, kMailRootEdit);
    return;
  }
  // On success the page closes and sets back_flag to 0. It stores the three subfolders, not the
  // QelSMTP folder itself.
  EXPECT_TRUE(page.closed());
  EXPECT_EQ(page.back_flag, 0);
  EXPECT_TRUE(page.messages().empty());
  const std::string mail_root = Expand(c.mail_root);
  EXPECT_EQ(Stored(shared::kMailPath), mail_root + "/Spool");
  EXPECT_EQ(Stored(shared::kMailRecycleBin), mail_root + "/RecycleBin");
  EXPECT_EQ(Stored(shared::kMailLog), mail_root + "/Log");
  // The folders must exist on disk as well as be stored.
  for (const char* below : {"/Spool", "/RecycleBin", "/Log"}) {
    EXPECT_TRUE(SystemHelpers::FolderExists(mail_root + below)) << below;
  }
}

// The row name becomes the test's name suffix, e.g.
// Roots/MailRootNextTest.MakesTheThreeFoldersAndStoresThemOrSaysWhichFailed/Plain.
INSTANTIATE_TEST_SUITE_P(Roots, MailRootNextTest, ::testing::ValuesIn(kRootCases),
                         [](const auto& info) { return info.param.name; });

// The browser stub answers from a queue: first a chosen folder, then an empty string. The empty
// answer must leave the field as it was.
TEST_F(MailRootPageTest, BrowseButtonTakesAChosenFolderAndIgnoresACancel) {
  std::vector<std::string> answers = {"/srv/chosen", ""};
  MailRootPage page([&answers] {
    std::string answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  OpenPage(page, 1);
  page.Click(kMailRootBrowse);
  EXPECT_EQ(page.control(kMailRootEdit).text, "/srv/chosen");
  page.Click(kMailRootBrowse);
  EXPECT_EQ(page.control(kMailRootEdit).text, "/srv/chosen");
}

// Back closes the page with back_flag kept at 1. It neither makes the typed folder nor writes the
// mail path.
TEST_F(MailRootPageTest, BackLeavesWithoutMakingOrWritingAnything) {
  MailRootPage page(nullptr);
  OpenPage(page, 1);
  page.ChangeText(kMailRootEdit, folder_.Join("never"));
  page.Click(kBackButton);
  EXPECT_TRUE(page.closed());
  EXPECT_EQ(page.back_flag, 1);
  EXPECT_FALSE(SystemHelpers::FolderExists(folder_.Join("never")));
  EXPECT_EQ(Stored(shared::kMailPath), "<missing>");
}

// ---- Mail folders page ---------------------------------------------------------------------

class MailFoldersPageTest : public MailSettingsTest {};

// With nothing stored, the three folders default to paths below the installation path. The
// recycle-bin default is spelled Recyclebin, so the expected text matches that case exactly.
TEST_F(MailFoldersPageTest, OpensWithTheFoldersBelowTheInstallationByDefault) {
  MailFoldersPage page(nullptr);
  OpenPage(page, 0);
  EXPECT_EQ(page.control(kSpoolEdit).text, folder_.path() + "/QelSMTP/Spool");
  EXPECT_EQ(page.control(kRecycleBinEdit).text, folder_.path() + "/QelSMTP/Recyclebin");
  EXPECT_EQ(page.control(kLogEdit).text, folder_.path() + "/QelSMTP/Log");
  EXPECT_EQ(page.control(kUserNameEdit).text, "");
  EXPECT_EQ(page.control(kPasswordEdit).text, "");
  EXPECT_FALSE(page.control(kBackButton).enabled);
  // This page opens without the foreground flag, unlike the root page.
  EXPECT_FALSE(page.layout().foreground);
  EXPECT_EQ(page.control(2009).text,
            "This path is where spool files are stored. On high traffic service this can take a "
            "lot of space.");
  EXPECT_EQ(page.control(2012).text,
            "This is valid user name and password for accessing network spool and undeliverable "
            "paths like \\\\server\\share\\spool.");

  // Without an installation path all three folder fields open empty.
  Remove(shared::kInstallationPath);
  MailFoldersPage bare(nullptr);
  OpenPage(bare, 1);
  EXPECT_EQ(bare.control(kSpoolEdit).text, "");
  EXPECT_EQ(bare.control(kRecycleBinEdit).text, "");
  EXPECT_EQ(bare.control(kLogEdit).text, "");
}

// Stored values win over defaults. An empty stored recycle-bin path stays empty instead of falling
// back. The account is stored as secrets and shown decrypted.
TEST_F(MailFoldersPageTest, OpensWithTheStoredFoldersAndTheDecryptedAccount) {
  SetText(shared::kMailPath, "/srv/spool");
  SetText(shared::kMailRecycleBin, "");
  SetText(shared::kMailLog, "/srv/log");
  SetSecret(shared::kUserName, "mailer");
  SetSecret(shared::kPassword, "s3cret");
  MailFoldersPage page(nullptr);
  OpenPage(page, 1);
  EXPECT_EQ(page.control(kSpoolEdit).text, "/srv/spool");
  EXPECT_EQ(page.control(kRecycleBinEdit).text, "");
  EXPECT_EQ(page.control(kLogEdit).text, "/srv/log");
  EXPECT_EQ(page.control(kUserNameEdit).text, "mailer");
  EXPECT_EQ(page.control(kPasswordEdit).text, "s3cret");
}

// Next writes exactly seven values in a fixed order: the three folders, the two markers, then the
// account. The recycle bin is stored as typed, trailing slash included, and the same folder exists
// on disk.
TEST_F(MailFoldersPageTest, NextMakesTheFoldersAndWritesInOrderWithTheAccountEncrypted) {
  Remove(shared::kInstallationPath);  // a registry holding only what the page writes
  MailFoldersPage page(nullptr);
  OpenPage(page, 1);
  page.ChangeText(kSpoolEdit, folder_.Join("q/spool"));
  page.ChangeText(kRecycleBinEdit, folder_.Join("q/bin/"));
  page.ChangeText(kLogEdit, "");
  page.ChangeText(kUserNameEdit, "mailer");
  // A semicolon in the password is stored and read back unchanged.
  page.ChangeText(kPasswordEdit, "pa;ss");
  page.Click(kNextButton);
  ASSERT_TRUE(page.closed());
  EXPECT_EQ(page.back_flag, 0);
  EXPECT_EQ(WrittenNames(), (std::vector<std::string>{"MailPath", "MailRecycleBin", "MailLog",
                                                      "MailFlag", "HostFlag", "UserName",
                                                      "Password"}));
  EXPECT_EQ(Stored(shared::kMailPath), folder_.Join("q/spool"));
  EXPECT_EQ(Stored(shared::kMailRecycleBin), folder_.Join("q/bin/"));
  EXPECT_EQ(Stored(shared::kMailLog), "");  // an empty folder is nothing to make
  EXPECT_TRUE(SystemHelpers::FolderExists(folder_.Join("q/spool")));
  EXPECT_TRUE(SystemHelpers::FolderExists(folder_.Join("q/bin")));
  // The two markers are checked only for their 10-character length, not for any value.
  EXPECT_EQ(Stored(shared::kMailFlag).size(), 10u);
  EXPECT_EQ(Stored(shared::kHostFlag).size(), 10u);
  // The raw stored bytes differ from the plain user name, while the fixture's decryption gives it
  // back.
  EXPECT_NE(StoredBytes(shared::kUserName), "mailer");
  EXPECT_EQ(StoredSecret(shared::kUserName), "mailer");
  EXPECT_EQ(StoredSecret(shared::kPassword), "pa;ss");
}

// One refused Next on the folders page: the three typed paths, the expected message and the field
// that must get focus.
struct FoldersCase {
  const char* name;
  const char* spool;
  const char* recycle_bin;
  const char* log;
  const char* message;
  int focus;
};

// "{}" is the scratch folder; "{}/file" is a file there.
const FoldersCase kFoldersCases[] = {
    {"SpoolIsAFile", "{}/file", "{}/b", "{}/l", kSpoolMessage, kSpoolEdit},
    {"SpoolBelowAFile", "{}/file/s", "{}/b", "{}/l", kSpoolMessage, kSpoolEdit},
    {"SpoolOnAShare", "//mailhost/share/spool", "{}/b", "{}/l", kSpoolMessage, kSpoolEdit},
    {"SpoolRelative", "spool", "{}/b", "{}/l", kSpoolMessage, kSpoolEdit},
    {"RecycleBinIsAFile", "{}/s", "{}/file", "{}/l", kRecycleBinMessage, kRecycleBinEdit},
    {"RecycleBinOnAShare", "{}/s", "\\\\mailhost\\share\\bin", "{}/l", kRecycleBinMessage,
     kRecycleBinEdit},
    {"LogIsAFile", "{}/s", "{}/b", "{}/file", kLogMessage, kLogEdit},
    {"AllBadSpoolFirst", "{}/file", "{}/file", "{}/file", kSpoolMessage, kSpoolEdit},
};

class MailFoldersNextTest : public MailSettingsTest,
                            public ::testing::WithParamInterface<FoldersCase> {};

// A folder that cannot be made keeps the page open with that folder's message and focus. Neither
// folders nor markers are written. Shares in either slash form and relative paths are refused like
// a file in the way. AllBadSpoolFirst shows the spool is checked before the other two.
TEST_P(MailFoldersNextTest, AFolderThatCannotBeMadeKeepsThePageWithItsMessage) {
  const FoldersCase& c = GetParam();
  // Every row can use {}/file as a file standing in the way.
  folder_.WriteFile("file", "x");
  MailFoldersPage page(nullptr);
  OpenPage(page, 1);
  page.ChangeText(kSpoolEdit, Expand(c.spool));
  page.ChangeText(kRecycleBinEdit, Expand(c.recycle_bin));
  page.ChangeText(kLogEdit, Expand(c.log));
  page.Click(kNextButton);
  ExpectSevere(page, c.message, c.focus);
  EXPECT_EQ(Stored(shared::kMailPath), "<missing>");
  EXPECT_EQ(Stored(shared::kMailFlag), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Folders, MailFoldersNextTest, ::testing::ValuesIn(kFoldersCases),
                         [](const auto& info) { return info.param.name; });

// A 300-character password cannot be encrypted. The page refuses with focus on the password and
// writes neither the password nor the folders, so nothing partial is stored. Trimmed to 255
// characters it is accepted and read back intact.
TEST_F(MailFoldersPageTest, AnAccountTooLongToEncryptIsNeverStoredInTheClear) {
  MailFoldersPage page(nullptr);
  OpenPage(page, 1);
  page.ChangeText(kPasswordEdit, std::string(300, 'p'));
  page.Click(kNextButton);
  ExpectSevere(page, shared::kSecretTooLongMessage, kPasswordEdit);
  EXPECT_EQ(StoredBytes(shared::kPassword), "<missing>");
  EXPECT_EQ(Stored(shared::kMailPath), "<missing>");
  page.ChangeText(kPasswordEdit, std::string(255, 'p'));
  page.Click(kNextButton);
  EXPECT_TRUE(page.closed());
  EXPECT_EQ(StoredSecret(shared::kPassword), std::string(255, 'p'));
}

// One stub answering the same folder for every button shows that each browse button fills only its
// own edit; the spool field keeps its default.
TEST_F(MailFoldersPageTest, EachBrowseButtonFillsItsOwnField) {
  MailFoldersPage page([] { return std::string("/srv/picked"); });
  OpenPage(page, 1);
  page.Click(kRecycleBinBrowse);
  EXPECT_EQ(page.control(kRecycleBinEdit).text, "/srv/picked");
  EXPECT_EQ(page.control(kSpoolEdit).text, folder_.path() + "/QelSMTP/Spool");
  page.Click(kLogBrowse);
  EXPECT_EQ(page.control(kLogEdit).text, "/srv/picked");
}

// ---- Mail delivery page --------------------------------------------------------------------

struct DeliveryOpenCase {
  const char* name;
  const char* retries;  // stored decimal, nullptr: absent
  const char* timer;
  const char* threads;
  const char* logging;
  // The shown_ fields are what the three edits and the combo display after opening.
  const char* shown_retries;
  const char* shown_timer;
  const char* shown_threads;
  const char* shown_logging;
};

// Out-of-range stored values fall back to defaults: retries outside 0..3 show 1, a timer outside
// 3..15 shows 5, and logging outside 0..2 shows Error Logging. Threads are shown as stored
// whatever the value. In the Negative row, -1 stored for threads shows as 4294967295, the same 32
// bits read unsigned.
const DeliveryOpenCase kDeliveryOpenCases[] = {
    {"Absent", nullptr, nullptr, nullptr, nullptr, "1", "5", "40", "Error Logging"},
    {"InRange", "3", "15", "256", "2", "3", "15", "256", "Complete Logging"},
    {"LowestInRange", "0", "3", "1", "0", "0", "3", "1", "No Logging"},
    {"RetriesAboveThree", "7", "5", "40", "1", "1", "5", "40", "Error Logging"},
    {"TimerBelowThree", "1", "2", "40", "1", "1", "5", "40", "Error Logging"},
    {"TimerAboveFifteen", "1", "16", "40", "1", "1", "5", "40", "Error Logging"},
    {"ThreadsKeptAsStored", "1", "5", "0", "1", "1", "5", "0", "Error Logging"},
    {"ThreadsFarOutOfRange", "1", "5", "100000", "1", "1", "5", "100000", "Error Logging"},
    {"LoggingAboveTwo", "1", "5", "40", "3", "1", "5", "40", "Error Logging"},
    {"Negative", "-1", "-1", "-1", "-1", "1", "5", "4294967295", "Error Logging"},
};

class MailDeliveryOpenTest : public MailSettingsTest,
                             public ::testing::WithParamInterface<DeliveryOpenCase> {};

TEST_P(MailDeliveryOpenTest, ShowsStoredValuesOrTheirDefaults) {
  const DeliveryOpenCase& c = GetParam();
  // Only the values a row gives are stored, as numbers; a nullptr leaves that name absent.
  const std::pair<std::string_view, const char*> stored[] = {{shared::kMailRetries, c.retries},
                                                             {shared::kMailTimer, c.timer},
                                                             {shared::kMailThreads, c.threads},
                                                             {shared::kHostLogging, c.logging}};
  for (const auto& [name, value] : stored) {
    if (value != nullptr) SetNumber(name, value);
  }
  MailDeliveryPage page;
  OpenPage(page, 1);
  EXPECT_EQ(page.control(kRetriesEdit).text, c.shown_retries);
  EXPECT_EQ(page.control(kTimerEdit).text, c.shown_timer);
  EXPECT_EQ(page.control(kThreadsEdit).text, c.shown_threads);
  EXPECT_EQ(page.control(kHostLoggingCombo).text, c.shown_logging);
  // The combo offers three items in this order, and the stored level picks one by index: 0 gives
  // No Logging and 2 gives Complete Logging.
  EXPECT_EQ(page.control(kHostLoggingCombo).items,
            (std::vector<std::string>{"No Logging", "Error Logging", "Complete Logging"}));
}

INSTANTIATE_TEST_SUITE_P(Stored, MailDeliveryOpenTest, ::testing::ValuesIn(kDeliveryOpenCases),
                         [](const auto& info) { return info.param.name; });

// Retries stored as text rather than as a number count as missing, so the default 1 shows.
TEST_F(MailSettingsTest, DeliveryValuesOfAnotherTypeCountAsMissing) {
  SetText(shared::kMailRetries, "3");
  MailDeliveryPage page;
  OpenPage(page, 1);
  EXPECT_EQ(page.control(kRetriesEdit).text, "1");
}

struct DeliveryNextCase {
  const char* name;
  const char* retries;
  const char* timer;
  const char* threads;
  const char* message;  // nullptr: accepted
  int focus;
};

// The rows pin the accepted bounds: retries 0..3, timer 3..15, threads 1..256, with leading zeros
// and blanks still parsed. The last two rows fix the order of checks: retries, then timer, then
// threads. Only the first bad field is reported.
const DeliveryNextCase kDeliveryNextCases[] = {
    {"Lowest", "0", "3", "1", nullptr, 0},
    {"Highest", "3", "15", "256", nullptr, 0},
    {"LeadingZerosAndBlanks", "03", " 15 ", "0256", nullptr, 0},
    {"RetriesAboveThree", "4", "5", "40", kRetriesMessage, kRetriesEdit},
    {"TimerBelowThree", "1", "2", "40", kTimerMessage, kTimerEdit},
    {"TimerAboveFifteen", "1", "16", "40", kTimerMessage, kTimerEdit},
    {"NoThreads", "1", "5", "0", kThreadsMessage, kThreadsEdit},
    {"TooManyThreads", "1", "5", "257", kThreadsMessage, kThreadsEdit},
    {"RetriesCheckedFirst", "9", "99", "0", kRetriesMessage, kRetriesEdit},
    {"TimerBeforeThreads", "1", "99", "0", kTimerMessage, kTimerEdit},
};

class MailDeliveryNextTest : public MailSettingsTest,
                             public ::testing::WithParamInterface<DeliveryNextCase> {};

TEST_P(MailDeliveryNextTest, ChecksRangesInOrderThenWritesInOrder) {
  const DeliveryNextCase& c = GetParam();
  Remove(shared::kInstallationPath);
  MailDeliveryPage page;
  OpenPage(page, 1);
  page.ChangeText(kRetriesEdit, c.retries);
  page.ChangeText(kTimerEdit, c.timer);
  page.ChangeText(kThreadsEdit, c.threads);
  page.ChangeText(kHostLoggingCombo, "Complete Logging");
  // Every typed value is a readable integer, so the frame has raised no message before Next.
  ASSERT_TRUE(page.messages().empty());
  page.Click(kNextButton);
  if (c.message != nullptr) {
    ExpectSevere(page, c.message, c.focus);
    EXPECT_TRUE(WrittenNames().empty());
    return;
  }
  ASSERT_TRUE(page.closed());
  EXPECT_EQ(WrittenNames(), (std::vector<std::string>{"MailRetries", "MailTimer", "MailThreads",
                                                      "HostLogging"}));
  // retries holds the parsed number, so the stored decimal drops leading zeros, e.g. 03 is stored
  // as 3.
  EXPECT_EQ(Stored(shared::kMailRetries), std::to_string(page.retries));
  EXPECT_EQ(Stored(shared::kHostLogging), "2");
}

INSTANTIATE_TEST_SUITE_P(Typed, MailDeliveryNextTest, ::testing::ValuesIn(kDeliveryNextCases),
                         [](const auto& info) { return info.param.name; });

// Text that is not a decimal from 0 to 4294967295 raises the frame's message as soon as it is
// typed, with focus on the field. 4294967296 is one past the 32-bit unsigned maximum. Next then
// raises one message and stays open, so an unreadable field blocks leaving.
TEST_F(MailSettingsTest, DeliveryNumbersThatAreNoIntegersAreRefusedByTheFrame) {
  for (const char* typed : {"abc", "-1", "", "1.5", "4294967296"}) {
    MailDeliveryPage page;
    OpenPage(page, 1);
    page.ChangeText(kThreadsEdit, typed);
    std::vector<Message> messages = page.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << typed;
    EXPECT_EQ(messages[0].text, kPositiveIntegerMessage);
    EXPECT_EQ(page.focus(), kThreadsEdit);
    page.Click(kNextButton);
    EXPECT_FALSE(page.closed());
    EXPECT_EQ(page.TakeMessages().size(), 1u);
    EXPECT_EQ(Stored(shared::kMailThreads), "<missing>");
  }
}

// Text that is not one of the three items is ignored. host_logging and the shown item stay at No
// Logging, and that level, 0, is written.
TEST_F(MailSettingsTest, HostLoggingTakesOnlyTheListsItems) {
  MailDeliveryPage page;
  OpenPage(page, 1);
  page.ChangeText(kHostLoggingCombo, "No Logging");
  EXPECT_EQ(page.host_logging, 0);
  page.ChangeText(kHostLoggingCombo, "Verbose");
  EXPECT_EQ(page.host_logging, 0);
  EXPECT_EQ(page.control(kHostLoggingCombo).text, "No Logging");
  page.Click(kNextButton);
  EXPECT_EQ(Stored(shared::kHostLogging), "0");
}

// A logging choice made while retries holds unreadable text survives once retries is fixed, and
// that choice is the one written.
TEST_F(MailSettingsTest, HostLoggingChosenWhileAnotherFieldIsUnreadableIsTheOneStored) {
  MailDeliveryPage page;
  OpenPage(page, 1);
  page.ChangeText(kRetriesEdit, "x");
  page.ChangeText(kHostLoggingCombo, "Complete Logging");
  page.ChangeText(kRetriesEdit, "2");
  page.TakeMessages();
  page.Click(kNextButton);
  ASSERT_TRUE(page.closed());
  EXPECT_EQ(page.control(kHostLoggingCombo).text, "Complete Logging");
  EXPECT_EQ(Stored(shared::kMailRetries), "2");
  EXPECT_EQ(Stored(shared::kHostLogging), "2");
}

// ---- Mail servers page ---------------------------------------------------------------------

class MailServersPageTest : public MailSettingsTest {};

// With nothing stored the page picks direct delivery, ticks fallback, leaves the DNS server empty
// and sets the timeout to 1.
TEST_F(MailServersPageTest, OpensWithTheDefaultsWhenNothingIsStored) {
  MailServersPage page;
  OpenPage(page, 1);
  EXPECT_FALSE(page.control(kExternalServersRadio).checked);
  EXPECT_TRUE(page.control(kDirectDeliverRadio).checked);
  EXPECT_TRUE(page.control(kFallbackCheck).checked);
  EXPECT_EQ(page.control(kDnsServerEdit).text, "");
  EXPECT_EQ(page.control(kDnsTimeoutEdit).text, "1");
  EXPECT_EQ(page.control(kFirstServerEdit).text, "");
  EXPECT_EQ(page.control(2030).text.substr(0, 40), "Please specify external SMTP servers whi");
  EXPECT_EQ(page.control(2031).text,
            "Use this if you don't want to use any external SMTP server and want QelSMTP to "
            "deliver mail message directly to reciepient's SMTP server.");
}

// Lookup and fallback flags outside 0..1 read as 1, a zero timeout reads as 1, and an empty stored
// DNS server is replaced by the system's. The server list splits on semicolons into first, second,
// and the remainder kept joined.
TEST_F(MailServersPageTest, OpensOutOfRangeFlagsAsOneAndAnEmptyDnsServerAsTheSystems) {
  SetNumber(shared::kDnsLookup, "5");
  SetNumber(shared::kFinallyDd, "2");
  SetNumber(shared::kDnsTimeout, "0");
  SetText(shared::kDnsServer, "");
  SetText(shared::kMailServersInfo, "a;b;c;d");
  MailServersPage page;
  OpenPage(page, 1);
  EXPECT_EQ(page.delivery_mode, 1);
  EXPECT_EQ(page.fallback, 1);
  EXPECT_EQ(page.control(kDnsTimeoutEdit).text, "1");
  EXPECT_EQ(page.control(kDnsServerEdit).text, platform::SystemDnsServer());
  EXPECT_EQ(page.control(kFirstServerEdit).text, "a");
  EXPECT_EQ(page.control(kSecondServerEdit).text, "b");
  EXPECT_EQ(page.control(kOtherServersEdit).text, "c;d");
}

// Stored lookup 0 checks the external-servers radio, fallback 0 unticks the check, and Next joins
// the servers back as read. After every value is removed, a second page starting from defaults is
// changed by clicks and writes five values in order. Only its second server is filled, so the list
// is written as that server alone, with no empty places.
TEST_F(MailServersPageTest, NextWritesInOrderWithTheServersJoinedBack) {
  SetText(shared::kMailServersInfo, "a;b;c;d");
  SetNumber(shared::kDnsLookup, "0");
  SetNumber(shared::kFinallyDd, "0");
  SetText(shared::kDnsServer, "192.0.2.53");
  SetNumber(shared::kDnsTimeout, "30");
  Remove(shared::kInstallationPath);
  MailServersPage page;
  OpenPage(page, 1);
  EXPECT_TRUE(page.control(kExternalServersRadio).checked);
  EXPECT_FALSE(page.control(kFallbackCheck).checked);
  EXPECT_EQ(page.control(kDnsServerEdit).text, "192.0.2.53");
  EXPECT_EQ(page.control(kDnsTimeoutEdit).text, "30");
  page.Click(kNextButton);
  ASSERT_TRUE(page.closed());
  EXPECT_EQ(Stored(shared::kMailServersInfo), "a;b;c;d");
  for (const char* name : {"DNSLookup", "DNSServer", "FinallyDD", "DNSTimeout", "MailServersInfo"}) {
    Remove(name);
  }
  MailServersPage again;
  OpenPage(again, 1);
  // Clicking the radio selects external servers, stored as lookup 0. Clicking the ticked fallback
  // check clears it, stored as 0.
  again.Click(kExternalServersRadio);
  again.Click(kFallbackCheck);
  again.ChangeText(kSecondServerEdit, "relay:2525");
  again.ChangeText(kDnsServerEdit, "ns.example.net");
  again.ChangeText(kDnsTimeoutEdit, "9");
  again.Click(kNextButton);
  ASSERT_TRUE(again.closed());
  EXPECT_EQ(WrittenNames(), (std::vector<std::string>{"DNSLookup", "DNSServer", "FinallyDD",
                                                      "DNSTimeout", "MailServersInfo"}));
  EXPECT_EQ(Stored(shared::kDnsLookup), "0");
  EXPECT_EQ(Stored(shared::kFinallyDd), "0");
  EXPECT_EQ(Stored(shared::kDnsServer), "ns.example.net");
  EXPECT_EQ(Stored(shared::kDnsTimeout), "9");
  EXPECT_EQ(Stored(shared::kMailServersInfo), "relay:2525");
}

// A zero timeout is readable, so it passes the frame and is refused at Next with its own message.
// Text that is no integer is refused by the frame on typing. 4294967295, the largest 32-bit value,
// is accepted and stored.
TEST_F(MailServersPageTest, ZeroDnsTimeoutIsRefusedWithItsMessage) {
  MailServersPage page;
  OpenPage(page, 1);
  page.ChangeText(kDnsTimeoutEdit, "0");
  page.Click(kNextButton);
  ExpectSevere(page, kDnsTimeoutMessage, kDnsTimeoutEdit);
  EXPECT_EQ(Stored(shared::kDnsLookup), "<missing>");
  page.ChangeText(kDnsTimeoutEdit, "x");
  EXPECT_EQ(page.TakeMessages().at(0).text, kPositiveIntegerMessage);
  page.ChangeText(kDnsTimeoutEdit, "4294967295");
  page.Click(kNextButton);
  EXPECT_TRUE(page.closed());
  EXPECT_EQ(Stored(shared::kDnsTimeout), "4294967295");
}

// Neither delivery mode disables any server, DNS or test control.
TEST_F(MailServersPageTest, TheFieldsStayEnabledInBothModes) {
  MailServersPage page;
  OpenPage(page, 1);
  for (const int radio : {kExternalServersRadio, kDirectDeliverRadio}) {
    page.Click(radio);
    for (const int id : {kFirstServerEdit, kSecondServerEdit, kOtherServersEdit, kDnsServerEdit,
                         kDnsTimeoutEdit, kVerifyFirstButton, kTestDnsButton}) {
      EXPECT_TRUE(page.control(id).enabled) << id;
    }
  }
}

// ---- Host log page -------------------------------------------------------------------------

class HostLogPageTest : public MailSettingsTest {};

// The ten field checkboxes use consecutive ids from 2036. All are ticked by default, and deletion
// is on after seven days.
TEST_F(HostLogPageTest, OpensWithEveryFieldTickedAndDeletionAfterSevenDaysByDefault) {
  HostLogPage page;
  OpenPage(page, 1);
  for (int field = 0; field < 10; ++field) EXPECT_TRUE(page.control(2036 + field).checked) << field;
  EXPECT_TRUE(page.control(kDeleteHostLogCheck).checked);
  EXPECT_EQ(page.control(kDaysEdit).text, "7");
  EXPECT_EQ(page.control(2036).text, "Response Type (\"Error\" OR \"Success\")");
  EXPECT_EQ(page.control(2045).text, "File Path (SQM file path)");
}

// Stored fields are indices into the ten boxes, so 9,0 ticks the first and the last box, and they
// are written back in ascending order. A stored delete flag of 5 reads as ticked and is written
// back as 1. Writes follow the order fields, flag, days.
TEST_F(HostLogPageTest, StoredNineAndZeroOpenTickedAndAreWrittenBackSorted) {
  SetText(shared::kHostLoggingFields, "9,0");
  SetNumber(shared::kDeleteHostLog, "5");
  SetNumber(shared::kDeleteHostLogDays, "30");
  Remove(shared::kInstallationPath);
  HostLogPage page;
  OpenPage(page, 1);
  EXPECT_TRUE(page.control(2036).checked);
  EXPECT_TRUE(page.control(2045).checked);
  EXPECT_FALSE(page.control(2040).checked);
  EXPECT_TRUE(page.control(kDeleteHostLogCheck).checked);
  EXPECT_EQ(page.control(kDaysEdit).text, "30");
  page.Click(kNextButton);
  ASSERT_TRUE(page.closed());
  EXPECT_EQ(Stored(shared::kHostLoggingFields), "0,9");
  EXPECT_EQ(Stored(shared::kDeleteHostLog), "1");
  EXPECT_EQ(WrittenNames(), (std::vector<std::string>{"HostLoggingFields", "DeleteHostLog",
                                                      "DeleteHostLogDays"}));
}

// Unticking all ten writes an empty list. An empty stored list reopens with no box ticked rather
// than with the defaults. Zero days is accepted.
TEST_F(HostLogPageTest, UntickingEveryFieldWritesAnEmptyListThatReopensEmpty) {
  HostLogPage page;
  OpenPage(page, 1);
  for (int field = 0; field < 10; ++field) page.Click(2036 + field);
  page.Click(kDeleteHostLogCheck);
  page.ChangeText(kDaysEdit, "0");
  page.Click(kNextButton);
  ASSERT_TRUE(page.closed());
  EXPECT_EQ(Stored(shared::kHostLoggingFields), "");
  EXPECT_EQ(Stored(shared::kDeleteHostLog), "0");
  EXPECT_EQ(Stored(shared::kDeleteHostLogDays), "0");
  HostLogPage again;
  OpenPage(again, 1);
  for (int field = 0; field < 10; ++field) EXPECT_FALSE(again.control(2036 + field).checked);
  EXPECT_FALSE(again.control(kDeleteHostLogCheck).checked);
}

// A negative day count is refused by the frame as it is typed, and it then keeps Next from closing
// the page.
TEST_F(HostLogPageTest, DaysThatAreNoIntegerAreRefusedByTheFrame) {
  HostLogPage page;
  OpenPage(page, 1);
  page.ChangeText(kDaysEdit, "-3");
  EXPECT_EQ(page.TakeMessages().at(0).text, kPositiveIntegerMessage);
  page.Click(kNextButton);
  EXPECT_FALSE(page.closed());
  EXPECT_EQ(Stored(shared::kDeleteHostLogDays), "<missing>");
}

}  // namespace
}  // namespace quarnix::setup
