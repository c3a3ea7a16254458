/*
 * Checks ProgressModel over the default range 0..10000: the percentage text rounded down, how
 * often that text changes, and a range whose lower bound is not zero.
 */
#include "platform/ui/progress.h"

#include <gtest/gtest.h>

namespace quarnix::platform::ui {
namespace {

TEST(ProgressModel, AWholeRunOfSixTimes1666StepsEndsAt99Percent) {
  ProgressModel progress(" 0 %");
  EXPECT_EQ(progress.percent_text(), " 0 %");
  std::string last;
  // 6 × 1666 = 9996 steps of 1, which stay under the upper bound 10000 and so never wrap; 9996 ×
  // 100 ÷ 10000 = 99.96, shown as 99.
  for (int i = 0; i < 6 * 1666; ++i) progress.Step();
  EXPECT_EQ(progress.position(), 9996);
  EXPECT_EQ(progress.percent_text(), "99%");
  // " 0 %" -> "0%" at the first step, then once per percent up to 99.
  EXPECT_EQ(progress.percent_changes(), 100);
}

struct PercentCase {
  int position;
  const char* text;
};

TEST(ProgressModel, PercentIsRoundedDownAnd100ShowsAs100) {
  // One step of the given size puts the position at that value: 99 × 100 ÷ 10000 is below 1 and
  // shows 0%, and 10000 reaches exactly 100 and shows 100%.
  const PercentCase cases[] = {{1, "0%"}, {99, "0%"}, {100, "1%"}, {5050, "50%"},
                               {9999, "99%"}, {10000, "100%"}};
  for (const PercentCase& c : cases) {
    ProgressModel progress;
    progress.SetStepSize(c.position);
    progress.Step();
    EXPECT_EQ(progress.percent_text(), c.text) << c.position;
  }
}

TEST(ProgressModel, ARangeOtherThanTheDefaultCountsFromItsLowerBound) {
  ProgressModel progress;
  // SetRange moves the position to 100, so one step of 50 gives (150 − 100) × 100 ÷ 200 = 25%.
  progress.SetRange(100, 300);
  progress.SetStepSize(50);
  progress.Step();
  EXPECT_EQ(progress.position(), 150);
  EXPECT_EQ(progress.percent_text(), "25%");
  progress.SetPhase("Removing Files");
  EXPECT_EQ(progress.phase(), "Removing Files");
}

}  // namespace
}  // namespace quarnix::platform::ui
