/*
 * Drives RunQelSmtpSettings with a ScriptedPageRunner whose queued scripts act for the user on
 * each page shown, in order. Each Press script records the page kind and whether Back was enabled,
 * types into fields and clicks one button. The fixture records the names written to the store, so
 * the tests check which pages appeared, in what order, and what each path writes. A page with no
 * script queued is left without Back or Next, as the last test relies on.
 */
#include "setup_helper/mail_pages/qel_smtp_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/socket/network_params.h"
#include "platform/ui/scripted_page_runner.h"
#include "setup_helper/mail_pages/host_log_page.h"
#include "setup_helper/mail_pages/mail_delivery_page.h"
#include "setup_helper/mail_pages/mail_folders_page.h"
#include "setup_helper/mail_pages/mail_root_page.h"
#include "setup_helper/mail_pages/mail_servers_page.h"
#include "setup_helper/mail_pages/testing/mail_test_fixture.h"

namespace quarnix::setup {
namespace {

using platform::ui::Page;
using platform::ui::ScriptedPageRunner;

// What each scripted page saw when it opened, so a test can say which page was shown when.
struct Shown {
  // One of the names PageName returns.
  std::string page;
  // Taken from the Back button as the page opened, before the script clicks anything.
  bool back_enabled;
};

class QelSmtpSettingsTest : public MailSettingsTest {
 protected:
  // A script that records the page, then clicks `button` after `typing`.
  ScriptedPageRunner::Script Press(int button, std::vector<std::pair<int, std::string>> typing = {}) {
    // Button and typing are captured by value because the script runs later, when RunModal shows
    // the page.
    return [this, button, typing](Page& page) {
      // Recorded before typing, so the Back state is the page's own.
      shown_.push_back({PageName(page), page.control(kBackButton).enabled});
      for (const auto& [id, text] : typing) page.ChangeText(id, text);
      page.Click(button);
    };
  }
  // Names the page by its dynamic type, and gives "?" for a page of none of the five classes.
  static std::string PageName(Page& page) {
    if (dynamic_cast<MailRootPage*>(&page) != nullptr) return "root";
    if (dynamic_cast<MailFoldersPage*>(&page) != nullptr) return "folders";
    if (dynamic_cast<MailDeliveryPage*>(&page) != nullptr) return "delivery";
    if (dynamic_cast<MailServersPage*>(&page) != nullptr) return "servers";
    if (dynamic_cast<HostLogPage*>(&page) != nullptr) return "hostlog";
    return "?";
  }
  std::vector<std::string> ShownPages() const {
    std::vector<std::string> names;
    for (const Shown& shown : shown_) names.push_back(shown.page);
    return names;
  }

  ScriptedPageRunner runner_;
  std::vector<Shown> shown_;
};

TEST_F(QelSmtpSettingsTest, SimpleModeMakesTheFoldersAndWritesAllNineteenValuesInOrder) {
  // The trailing "/" does not double up: the folders are made under mail/QelSMTP, as the checks
  // below show.
  runner_.Add(Press(kNextButton, {{kMailRootEdit, folder_.Join("mail/")}}));
  EXPECT_EQ(RunQelSmtpSettings(runner_, 0, 1, nullptr), kQelSmtpFinished);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].page, "root");
  // Zero passed as back_enabled leaves the root page's Back disabled.
  EXPECT_FALSE(shown_[0].back_enabled);
  // InstallationPath heads the list even in runs that write nothing else, so it is recorded before
  // any page runs.
  EXPECT_EQ(WrittenNames(),
            (std::vector<std::string>{"InstallationPath", "MailPath", "MailRecycleBin", "MailLog",
                                      "MailFlag", "HostFlag", "UserName", "Password",
                                      "MailRetries", "MailTimer", "MailThreads", "HostLogging",
                                      "DNSLookup", "DNSServer", "FinallyDD", "DNSTimeout",
                                      "MailServersInfo", "HostLoggingFields", "DeleteHostLog",
                                      "DeleteHostLogDays"}));
  const std::string root = folder_.Join("mail/QelSMTP");
  EXPECT_EQ(Stored(shared::kMailPath), root + "/Spool");
  EXPECT_EQ(Stored(shared::kMailRecycleBin), root + "/RecycleBin");
  EXPECT_EQ(Stored(shared::kMailLog), root + "/Log");
  EXPECT_EQ(Stored(shared::kMailRetries), "1");
  EXPECT_EQ(Stored(shared::kMailTimer), "5");
  EXPECT_EQ(Stored(shared::kMailThreads), "40");
  EXPECT_EQ(Stored(shared::kHostLogging), "1");
  EXPECT_EQ(Stored(shared::kDnsLookup), "1");
  EXPECT_EQ(Stored(shared::kDnsServer), platform::SystemDnsServer());
  EXPECT_EQ(Stored(shared::kFinallyDd), "1");
  EXPECT_EQ(Stored(shared::kDnsTimeout), "1");
  EXPECT_EQ(Stored(shared::kMailServersInfo), "");
  EXPECT_EQ(Stored(shared::kHostLoggingFields), "0,1,2,3,4,5,6,7,8,9");
  EXPECT_EQ(Stored(shared::kDeleteHostLog), "1");
  EXPECT_EQ(Stored(shared::kDeleteHostLogDays), "7");
  EXPECT_EQ(StoredBytes(shared::kUserName), "");  // the encryption of "" is empty
  EXPECT_EQ(StoredBytes(shared::kPassword), "");
  // The markers are random, so only their difference is checked.
  EXPECT_NE(Stored(shared::kMailFlag), Stored(shared::kHostFlag));
}

TEST_F(QelSmtpSettingsTest, SimpleModeReplacesEveryStoredValue) {
  SetNumber(shared::kMailRetries, "3");
  SetText(shared::kMailServersInfo, "relay");
  SetSecret(shared::kUserName, "old");
  // With no root typed, the page falls back to the stored InstallationPath, which here is folder_.
  runner_.Add(Press(kNextButton));
  EXPECT_EQ(RunQelSmtpSettings(runner_, 1, 1, nullptr), kQelSmtpFinished);
  EXPECT_EQ(Stored(shared::kMailRetries), "1");
  EXPECT_EQ(Stored(shared::kMailServersInfo), "");
  EXPECT_EQ(StoredBytes(shared::kUserName), "");
  EXPECT_EQ(Stored(shared::kMailPath), folder_.Join("QelSMTP/Spool"));
}

TEST_F(QelSmtpSettingsTest, SimpleModeBackReturnsOneWithoutWriting) {
  runner_.Add(Press(kBackButton));
  EXPECT_EQ(RunQelSmtpSettings(runner_, 1, 1, nullptr), kQelSmtpBack);
  EXPECT_TRUE(shown_[0].back_enabled);
  // Back writes no folders and no defaults, since both come only after Next.
  EXPECT_EQ(WrittenNames(), std::vector<std::string>{"InstallationPath"});
}

TEST_F(QelSmtpSettingsTest, SimpleModeRefusalKeepsThePageUntilARootCanBeMade) {
  // A file where the root should go makes folder creation fail.
  folder_.WriteFile("file", "x");
  runner_.Add([this](Page& page) {
    page.ChangeText(kMailRootEdit, folder_.Join("file"));
    page.Click(kNextButton);
    // The refused Next shows one message and keeps the page open; the second Next, with a usable
    // root, closes it.
    EXPECT_FALSE(page.closed());
    page.ChangeText(kMailRootEdit, folder_.Join("good"));
    page.Click(kNextButton);
  });
  EXPECT_EQ(RunQelSmtpSettings(runner_, 0, 1, nullptr), kQelSmtpFinished);
  // Exactly one message, from the failed root, and none from the successful attempt.
  ASSERT_EQ(runner_.messages().size(), 1u);
  EXPECT_EQ(runner_.messages()[0].text, kMailRootMessage);
  EXPECT_EQ(Stored(shared::kMailPath), folder_.Join("good/QelSMTP/Spool"));
}

TEST_F(QelSmtpSettingsTest, AdvancedModeBackOnTheFirstPageReturnsOneWithNothingWritten) {
  runner_.Add(Press(kBackButton));
  EXPECT_EQ(RunQelSmtpSettings(runner_, 1, 0, nullptr), kQelSmtpBack);
  EXPECT_EQ(ShownPages(), std::vector<std::string>{"folders"});
  // The folders page writes nothing when Back is pressed.
  EXPECT_EQ(WrittenNames(), std::vector<std::string>{"InstallationPath"});
}

TEST_F(QelSmtpSettingsTest, AdvancedModeWalksFourPagesAndBackShowsWhatWasJustWritten) {
  // With InstallationPath removed, the written-name list below starts with the first page's
  // writes.
  Remove(shared::kInstallationPath);
  const std::string spool = folder_.Join("s");
  runner_.Add(Press(kNextButton, {{kSpoolEdit, spool}, {kUserNameEdit, "mailer"}}));
  runner_.Add(Press(kNextButton, {{kRetriesEdit, "2"}, {kThreadsEdit, "12"}}));
  // Back from the servers page: the delivery page again, made afresh from the store.
  runner_.Add(Press(kBackButton, {{kFirstServerEdit, "not written"}}));
  // The fourth page is the delivery page made afresh, so its fields come from what its earlier
  // Next stored.
  runner_.Add([this](Page& page) {
    shown_.push_back({PageName(page), page.control(kBackButton).enabled});
    EXPECT_EQ(page.control(kRetriesEdit).text, "2");
    EXPECT_EQ(page.control(kThreadsEdit).text, "12");
    page.Click(kBackButton);
  });
  // The fifth page is the folders page again, with the user name read back through the encrypted
  // store.
  runner_.Add([this, spool](Page& page) {
    shown_.push_back({PageName(page), page.control(kBackButton).enabled});
    EXPECT_EQ(page.control(kSpoolEdit).text, spool);
    EXPECT_EQ(page.control(kUserNameEdit).text, "mailer");
    page.Click(kNextButton);
  });
  // From here, Next walks through delivery, servers and host log to the end.
  runner_.Add(Press(kNextButton));
  // The second field is left blank, so the stored list has no empty entry.
  runner_.Add(Press(kNextButton, {{kFirstServerEdit, "relay"}, {kOtherServersEdit, "c;d"}}));
  runner_.Add(Press(kNextButton, {{kDaysEdit, "14"}}));
  EXPECT_EQ(RunQelSmtpSettings(runner_, 0, 0, nullptr), kQelSmtpFinished);
  // The "not written" text typed on the first servers page was discarded by Back, as the stored
  // list shows.
  EXPECT_EQ(ShownPages(), (std::vector<std::string>{"folders", "delivery", "servers", "delivery",
                                                    "folders", "delivery", "servers", "hostlog"}));
  // Back follows the caller on the first page only.
  EXPECT_FALSE(shown_[0].back_enabled);
  EXPECT_TRUE(shown_[1].back_enabled);
  EXPECT_TRUE(shown_[7].back_enabled);
  // Each name appears once, even though the folders and delivery pages each ran Next twice.
  EXPECT_EQ(WrittenNames(),
            (std::vector<std::string>{"MailPath", "MailRecycleBin", "MailLog", "MailFlag",
                                      "HostFlag", "UserName", "Password", "MailRetries",
                                      "MailTimer", "MailThreads", "HostLogging", "DNSLookup",
                                      "DNSServer", "FinallyDD", "DNSTimeout", "MailServersInfo",
                                      "HostLoggingFields", "DeleteHostLog", "DeleteHostLogDays"}));
  EXPECT_EQ(Stored(shared::kMailPath), spool);
  EXPECT_EQ(Stored(shared::kMailServersInfo), "relay;c;d");
  EXPECT_EQ(Stored(shared::kDeleteHostLogDays), "14");
  // StoredSecret decrypts, unlike StoredBytes, which returns the raw bytes.
  EXPECT_EQ(StoredSecret(shared::kUserName), "mailer");
}

TEST_F(QelSmtpSettingsTest, APageLeftWithoutBackOrNextEndsTheWalk) {
  runner_.Add(Press(kNextButton));
  // One script for two pages: the delivery page gets none and is left open, so only the folders
  // page's writes happen.
  EXPECT_EQ(RunQelSmtpSettings(runner_, 1, 0, nullptr), kQelSmtpLeftOpen);
  EXPECT_EQ(runner_.pages_shown(), 2);
  // "<missing>" is what Stored returns for a value that was never written.
  EXPECT_EQ(Stored(shared::kMailRetries), "<missing>");

  ScriptedPageRunner silent;
  // A runner with no scripts leaves the root page open, so WriteMailDefaults never runs.
  EXPECT_EQ(RunQelSmtpSettings(silent, 1, 1, nullptr), kQelSmtpLeftOpen);
  EXPECT_EQ(Stored(shared::kMailTimer), "<missing>");
}

}  // namespace
}  // namespace quarnix::setup
