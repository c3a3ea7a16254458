// The setup helper's pages driven as a user would, without a display.
#include <gtest/gtest.h>

#include <array>

#include "platform/ui/scripted_page_runner.h"
#include "setup_helper/admin_password_page.h"
#include "setup_helper/advanced_setup_page.h"
#include "setup_helper/entry_points.h"
#include "setup_helper/virtual_directory_page.h"
#include "shared/secret_cipher.h"

namespace quarnix::setup {
namespace {

using platform::ui::Page;
using platform::ui::PageResult;
using platform::ui::ScriptedPageRunner;

// Both frame kinds share the caption, size and bottom row; they differ only in which of Back and
// Cancel is disabled and in their banner ids.
TEST(WizardPage, FrameAndBottomRowAsTheInstallersOwn) {
  AdminPasswordPage password;
  AdvancedSetupPage advanced;
  for (const Page* page : {static_cast<const Page*>(&password), static_cast<const Page*>(&advanced)}) {
    EXPECT_EQ(page->layout().caption, "InstallShield Wizard");
    EXPECT_EQ(page->layout().size.width, 331);
    EXPECT_EQ(page->layout().size.height, 218);
    EXPECT_EQ(page->control(kBackButton).text, "< &Back");
    EXPECT_EQ(page->control(kNextButton).text, "&Next >");
    EXPECT_EQ(page->control(kCancelButton).text, "Cancel");
  }
  // The password frame disables Back and keeps Cancel; the advanced page, another frame kind, does
  // the reverse.
  EXPECT_FALSE(password.control(kBackButton).enabled);
  EXPECT_TRUE(password.control(kCancelButton).enabled);
  EXPECT_TRUE(advanced.control(kBackButton).enabled);
  EXPECT_FALSE(advanced.control(kCancelButton).enabled);
  // Banner ids as declared in setup_resources.h: kPasswordBanner, kAdvancedSetupBanner and
  // kVirtualDirectoryBanner.
  EXPECT_EQ(password.layout().banner, 2000);
  EXPECT_EQ(advanced.layout().banner, 2019);
  EXPECT_EQ(VirtualDirectoryPage().layout().banner, 2020);
}

struct PasswordCase {
  const char* name;
  const char* password;
  const char* confirmation;
  const char* message;  // nullptr: accepted
  // The control expected to hold focus after a refusal; unused when the case is accepted.
  int focus;
};

// A password of `length` letters, terminated.
template <size_t length>
constexpr std::array<char, length + 1> Password() {
  // Value-initialised, so the last element stays zero and data() is a terminated string of exactly
  // length letters.
  std::array<char, length + 1> letters{};
  for (size_t i = 0; i < length; ++i) letters[i] = 'p';
  return letters;
}
// The secret cipher's limit, and one byte over it.
constexpr auto kLongestPassword = Password<shared::kSecretMaxLength>();
constexpr auto kTooLongPassword = Password<shared::kSecretMaxLength + 1>();

class PasswordChecks : public ::testing::TestWithParam<PasswordCase> {};

// The page is driven directly, without a runner: a refusal must leave it open, post one Severe
// message and focus the offending edit.
TEST_P(PasswordChecks, NextAcceptsOnlyFourBytesTypedTwice) {
  const PasswordCase& c = GetParam();
  AdminPasswordPage page;
  page.Open();
  page.ChangeText(kPasswordEdit, c.password);
  page.ChangeText(kConfirmEdit, c.confirmation);
  page.Click(kNextButton);
  if (c.message == nullptr) {
    EXPECT_EQ(page.password(), c.password);
    // Next clears back_flag, so callers can tell it from Back.
    EXPECT_EQ(page.back_flag, 0);
    EXPECT_EQ(page.result(), PageResult::kOk);
    EXPECT_TRUE(page.messages().empty());
  } else {
    EXPECT_FALSE(page.closed());
    // A refused Next publishes no password.
    EXPECT_EQ(page.password(), "");
    ASSERT_EQ(page.messages().size(), 1u);
    EXPECT_EQ(page.messages()[0].title, "Severe");
    EXPECT_EQ(page.messages()[0].text, c.message);
    EXPECT_EQ(page.focus(), c.focus);
  }
}

// ShortWinsOverMismatch shows length is checked before the match; the two-byte-letter and
// non-UTF-8 cases show the minimum is four bytes, not four letters, so two two-byte letters pass.
INSTANTIATE_TEST_SUITE_P(
    Typed, PasswordChecks,
    ::testing::Values(
        PasswordCase{"ThreeCharacters", "abc", "abc", kPasswordTooShort, kPasswordEdit},
        PasswordCase{"Empty", "", "", kPasswordTooShort, kPasswordEdit},
        PasswordCase{"ShortWinsOverMismatch", "abc", "xyz", kPasswordTooShort, kPasswordEdit},
        PasswordCase{"CaseOfOneLetter", "secret", "secreT", kPasswordMismatch, kConfirmEdit},
        PasswordCase{"ConfirmationMissing", "secret", "", kPasswordMismatch, kConfirmEdit},
        PasswordCase{"FourBytes", "abcd", "abcd", nullptr, 0},
        PasswordCase{"TwoLettersOfTwoBytes", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", nullptr, 0},
        PasswordCase{"NotUtf8", "\xFF\xFE\xFD\xFC", "\xFF\xFE\xFD\xFC", nullptr, 0},
        PasswordCase{"AtTheCiphersLimit", kLongestPassword.data(), kLongestPassword.data(),
                     nullptr, 0},
        PasswordCase{"OverTheCiphersLimit", kTooLongPassword.data(), kTooLongPassword.data(),
                     shared::kSecretTooLongMessage, kPasswordEdit}),
    [](const auto& info) { return info.param.name; });

// Cancel and the close box both return 0 and overwrite the caller's password with an empty one.
TEST(AdminPasswordPage, CancelAndTheCloseBoxLeaveNoPassword) {
  for (bool close_box : {false, true}) {
    ScriptedPageRunner runner;
    runner.Add([close_box](Page& page) {
      page.ChangeText(kPasswordEdit, "secret");
      page.ChangeText(kConfirmEdit, "secret");
      close_box ? page.CloseBox() : page.Click(kCancelButton);
    });
    std::string password = "before";
    EXPECT_EQ(RunAdminPassword(runner, &password), 0);
    EXPECT_EQ(password, "");
  }
  // Next on the password page returns 1 and hands back the typed text.
  ScriptedPageRunner runner;
  runner.Add([](Page& page) {
    EXPECT_FALSE(page.control(kBackButton).enabled);
    page.ChangeText(kPasswordEdit, "secret");
    page.ChangeText(kConfirmEdit, "secret");
    page.Click(kNextButton);
  });
  std::string password;
  EXPECT_EQ(RunAdminPassword(runner, &password), 1);
  EXPECT_EQ(password, "secret");
}

// One run of RunAdvancedSettings: scripts for the pages in the order they are shown, then the
// expected result and settings.
struct FlowCase {
  const char* name;
  int back_enabled;
  std::vector<ScriptedPageRunner::Script> pages;
  int result;
  int wanted;
  bool named;
  const char* admin;
  const char* examples;
};

// Picks a radio on the choice page, then leaves it with the given button.
ScriptedPageRunner::Script Choose(int radio, int button) {
  return [radio, button](Page& page) {
    page.Click(radio);
    page.Click(button);
  };
}

// Checks that the names page opens with the defaults and Back enabled, types any non-null names,
// then leaves with the given button.
ScriptedPageRunner::Script Names(const char* admin, const char* examples, int button) {
  return [=](Page& page) {
    EXPECT_EQ(page.control(kAdminNameEdit).text, kDefaultAdminName);
    EXPECT_EQ(page.control(kExamplesNameEdit).text, kDefaultExamplesName);
    EXPECT_TRUE(page.control(kBackButton).enabled);
    if (admin != nullptr) page.ChangeText(kAdminNameEdit, admin);
    if (examples != nullptr) page.ChangeText(kExamplesNameEdit, examples);
    page.Click(button);
  };
}

TEST(GetAdvancedSettings, Flows) {
  // Result 0 follows Next on the last page and 1 follows Back on the choice page; named is set
  // once the names page ends with Next, even with both names cleared.
  const FlowCase cases[] = {
      {"NoThanks", 1, {Choose(kNoThanksRadio, kNextButton)}, 0, 0, false, "", ""},
      {"BackOnTheChoice", 1, {Choose(kYesPleaseRadio, kBackButton)}, 1, 0, false, "", ""},
      {"BackDisabledDoesNothing", 0,
       {[](Page& page) {
         // With back_enabled 0 the choice page's Back is disabled, and clicking it leaves the page
         // open.
         EXPECT_FALSE(page.control(kBackButton).enabled);
         page.Click(kBackButton);
         EXPECT_FALSE(page.closed());
       }},
       1, 0, false, "", ""},
      {"YesWithTheDefaultNames", 1,
       {Choose(kYesPleaseRadio, kNextButton), Names(nullptr, nullptr, kNextButton)}, 0, 1, true,
       "QuarnixAdmin", "QuarnixExamples"},
      {"YesWithBothNamesCleared", 0,
       {Choose(kYesPleaseRadio, kNextButton), Names("", "", kNextButton)}, 0, 1, true, "", ""},
      {"BackFromTheNamesPreselectsYesThenNo", 1,
       {Choose(kYesPleaseRadio, kNextButton), Names("Typed", nullptr, kBackButton),
        [](Page& page) {
          // After Back from the names page, the choice page shows Yes selected again.
          EXPECT_TRUE(page.control(kYesPleaseRadio).checked);
          EXPECT_FALSE(page.control(kNoThanksRadio).checked);
          page.Click(kNoThanksRadio);
          page.Click(kNextButton);
        }},
       0, 0, false, "", ""},
      {"BackFromTheNamesThenYesAgain", 1,
       {Choose(kYesPleaseRadio, kNextButton), Names(nullptr, nullptr, kBackButton),
        Choose(kYesPleaseRadio, kNextButton), Names("Admin2", "Examples2", kNextButton)},
       0, 1, true, "Admin2", "Examples2"},
      {"CloseBoxIsIgnored", 1,
       {[](Page& page) {
         // The advanced page is not the password frame, so the close box and Escape are both
         // ignored.
         page.CloseBox();
         page.Escape();
         EXPECT_FALSE(page.closed());
         page.Click(kNextButton);
       }},
       0, 0, false, "", ""},
  };
  for (const FlowCase& c : cases) {
    ScriptedPageRunner runner;
    for (const auto& script : c.pages) runner.Add(script);
    AdvancedSettings settings;
    EXPECT_EQ(RunAdvancedSettings(runner, c.back_enabled, &settings), c.result) << c.name;
    EXPECT_EQ(settings.admin_pages_wanted, c.wanted) << c.name;
    EXPECT_EQ(settings.named, c.named) << c.name;
    EXPECT_EQ(settings.admin_folder, c.admin) << c.name;
    EXPECT_EQ(settings.examples_folder, c.examples) << c.name;
    // Each case must use up all its scripts, so no page was shown fewer times than scripted.
    EXPECT_FALSE(runner.scripts_left()) << c.name;
  }
}

// While the choice page is shown again after Back from the names page, admin_pages_wanted is back
// to 0, though Next on the choice had set it to 1.
TEST(GetAdvancedSettings, BackFromTheNamesLeavesWantedZeroWhileTheChoiceIsShown) {
  ScriptedPageRunner runner;
  AdvancedSettings settings;
  runner.Add(Choose(kYesPleaseRadio, kNextButton));
  runner.Add([&settings](Page& page) {
    EXPECT_EQ(settings.admin_pages_wanted, 1);
    page.Click(kBackButton);
  });
  runner.Add([&settings](Page& page) {
    EXPECT_EQ(settings.admin_pages_wanted, 0);
    page.Click(kBackButton);
  });
  EXPECT_EQ(RunAdvancedSettings(runner, 1, &settings), 1);
}

}  // namespace
}  // namespace quarnix::setup
