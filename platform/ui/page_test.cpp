/*
 * Tests the Page base without a window, through a page that binds one field of each kind and is
 * driven with Open, ChangeText and Click as a runner would drive it. The cases cover the
 * conversion of dialog units to pixels, the first write of every field to its control, the rule
 * for unsigned integers with its message and focus, clicks on check boxes, radio buttons and
 * disabled controls, and ScriptedPageRunner playing one script for each page.
 */
#include "platform/ui/page.h"

#include <gtest/gtest.h>

#include "platform/ui/scripted_page_runner.h"

namespace quarnix::platform::ui {
namespace {

// Control ids of the test layout; each id appears once in Layout().
constexpr int kCount = 10;
constexpr int kName = 11;
constexpr int kTick = 12;
constexpr int kFirst = 13;
constexpr int kSecond = 14;
constexpr int kOk = 1;

// A page with one field of every binding; OK reads them back and closes.
class FieldsPage : public Page {
 public:
  // The fields are bound before Open, which writes each one to its control: count shows as "7",
  // and choice 0 checks kFirst.
  FieldsPage() : Page(Layout()) {
    BindUnsigned(kCount, &count);
    BindText(kName, &name);
    BindCheck(kTick, &tick);
    // The radio group stores the index of the checked button in this list: kFirst gives 0, kSecond
    // gives 1.
    BindRadioGroup({kFirst, kSecond}, &choice);
  }

  std::uint32_t count = 7;
  std::string name = "start";
  int tick = 0;
  int choice = 0;
  // Counts OnTextChange calls, so a test can tell whether the handler ran after an entry was
  // refused.
  int text_changes = 0;

 protected:
  void OnClick(int id) override {
    // UpdateData(true) reads the controls into the fields, and End runs only when every field
    // reads, so an unreadable count leaves the page open.
    if (id == kOk && UpdateData(true)) End(PageResult::kOk);
  }
  void OnTextChange(int) override { ++text_changes; }

 private:
  static DialogTemplate Layout() {
    DialogTemplate layout{"Fields", {0, 0, 200, 100}};
    layout.controls = {{kCount, ControlKind::kEdit, "", {10, 10, 50, 12}},
                       {kName, ControlKind::kEdit, "", {10, 30, 50, 12}},
                       {kTick, ControlKind::kCheckBox, "Tick", {10, 50, 50, 10}},
                       {kFirst, ControlKind::kRadioButton, "First", {80, 10, 50, 10}},
                       {kSecond, ControlKind::kRadioButton, "Second", {80, 30, 50, 10}},
                       {kOk, ControlKind::kDefaultPushButton, "OK", {140, 80, 50, 14}}};
    return layout;
  }
};

// The factors differ between the axes, as the numbers show: 17 becomes 25 across, while 40 becomes
// 65 down.
TEST(DialogUnits, ConvertAsForAnEightPointFont) {
  const DialogRect pixels = ToPixels({17, 40, 331, 218});
  EXPECT_EQ(pixels.x, 25);
  EXPECT_EQ(pixels.y, 65);
  EXPECT_EQ(pixels.width, 496);
  EXPECT_EQ(pixels.height, 354);
}

TEST(Page, OpenWritesEveryFieldToItsControl) {
  FieldsPage page;
  page.Open();
  EXPECT_EQ(page.control(kCount).text, "7");
  EXPECT_EQ(page.control(kName).text, "start");
  EXPECT_FALSE(page.control(kTick).checked);
  EXPECT_TRUE(page.control(kFirst).checked);
  EXPECT_FALSE(page.control(kSecond).checked);
}

struct IntegerCase {
  const char* name;
  const char* typed;
  bool accepted;
  std::uint32_t value;
};

class UnsignedRule : public ::testing::TestWithParam<IntegerCase> {};

// Each case types into the count after the focus has left it. A refused entry posts one
// exclamation message, moves the focus back to the count and leaves the field at 7.
TEST_P(UnsignedRule, OnlyDecimalIntegersFrom0To4294967295Pass) {
  const IntegerCase& c = GetParam();
  FieldsPage page;
  page.Open();
  page.ChangeText(kName, "other");  // moves the focus away from the count
  page.ChangeText(kCount, c.typed);
  if (c.accepted) {
    EXPECT_TRUE(page.messages().empty());
    EXPECT_EQ(page.count, c.value);
    // Two text changes reach the handler, first the name and then the count.
    EXPECT_EQ(page.text_changes, 2);
  } else {
    ASSERT_EQ(page.messages().size(), 1u);
    EXPECT_EQ(page.messages()[0].text, "Please enter a positive integer.");
    EXPECT_EQ(page.messages()[0].icon, MessageIcon::kExclamation);
    EXPECT_EQ(page.focus(), kCount);
    EXPECT_EQ(page.count, 7u);
    EXPECT_EQ(page.text_changes, 1);  // the handler does not run on an unreadable field
    // OK stays on the page with the same message.
    page.TakeMessages();
    // OK runs UpdateData again, which refuses the same text and posts the message once more.
    page.Click(kOk);
    EXPECT_FALSE(page.closed());
    EXPECT_EQ(page.messages().size(), 1u);
  }
}

// Boundaries: 4294967295 is the largest value of uint32_t and passes, while one more is refused.
// Blanks around the digits pass, but a sign, a fraction, a letter or empty text do not. The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Typed, UnsignedRule,
    ::testing::Values(IntegerCase{"Zero", "0", true, 0}, IntegerCase{"Plain", "25", true, 25},
                      IntegerCase{"Blanks", " 42 ", true, 42},
                      IntegerCase{"Largest", "4294967295", true, 4294967295u},
                      IntegerCase{"TooLarge", "4294967296", false, 0},
                      IntegerCase{"Negative", "-1", false, 0},
                      IntegerCase{"Letter", "1a", false, 0}, IntegerCase{"Empty", "", false, 0},
                      IntegerCase{"Sign", "+3", false, 0}, IntegerCase{"Fraction", "1.5", false, 0}),
    [](const auto& info) { return info.param.name; });

// A click reads the clicked control into its field and then writes every field back, so a field
// changed in code since Open, here name, reaches its control too.
TEST(Page, ClicksOnCheckBoxesAndRadioButtonsSetTheirFieldsAndWriteAllBack) {
  FieldsPage page;
  page.Open();
  page.name = "changed in code";
  page.Click(kTick);
  EXPECT_EQ(page.tick, 1);
  EXPECT_TRUE(page.control(kTick).checked);
  EXPECT_EQ(page.control(kName).text, "changed in code");
  page.Click(kTick);
  EXPECT_EQ(page.tick, 0);
  // Clicking the second button sets choice to its index 1 and unchecks the first.
  page.Click(kSecond);
  EXPECT_EQ(page.choice, 1);
  EXPECT_FALSE(page.control(kFirst).checked);
  EXPECT_TRUE(page.control(kSecond).checked);
}

// A disabled control ignores a click. Once End has run, no click reaches any control, and the
// result stays kOk.
TEST(Page, DisabledControlsAndClosedPagesIgnoreClicks) {
  FieldsPage page;
  page.Open();
  page.control(kTick).enabled = false;
  page.Click(kTick);
  EXPECT_EQ(page.tick, 0);
  page.Click(kOk);
  ASSERT_TRUE(page.closed());
  page.control(kTick).enabled = true;
  page.Click(kTick);
  EXPECT_EQ(page.tick, 0);
  EXPECT_EQ(page.result(), PageResult::kOk);
}

// "x" is refused with one message, "3" then reads, and OK ends the page; the runner takes the
// page's messages as its own.
TEST(ScriptedPageRunner, PlaysOneScriptPerPageAndCollectsTheMessages) {
  ScriptedPageRunner runner;
  runner.Add([](Page& page) {
    page.ChangeText(kCount, "x");
    page.ChangeText(kCount, "3");
    page.Click(kOk);
  });
  FieldsPage first;
  EXPECT_EQ(runner.RunModal(first), PageResult::kOk);
  EXPECT_EQ(first.count, 3u);
  ASSERT_EQ(runner.messages().size(), 1u);
  EXPECT_EQ(runner.messages()[0].text, kPositiveIntegerMessage);
  // No script left: the page stays open and reports no result.
  FieldsPage second;
  EXPECT_EQ(runner.RunModal(second), PageResult::kNone);
  // Both pages count as shown, including the one that found no script left.
  EXPECT_EQ(runner.pages_shown(), 2);
}

}  // namespace
}  // namespace quarnix::platform::ui
