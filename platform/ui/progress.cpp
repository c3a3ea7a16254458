#include "platform/ui/progress.h"

#include <utility>

namespace quarnix::platform::ui {

ProgressModel::ProgressModel(std::string initial_percent_text)
    : percent_text_(std::move(initial_percent_text)) {}

void ProgressModel::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  position_ = lower;
}

void ProgressModel::Step() {
  // A progress bar wraps to its lower bound when a step passes the upper one.
  position_ += step_;
  if (position_ > upper_) position_ = lower_ + (position_ - upper_);
  if (upper_ <= lower_) return;
  const long long percent =
      static_cast<long long>(position_ - lower_) * 100 / (upper_ - lower_);
  const long long shown = percent == 100 ? 100 : percent % 100;
  std::string text = std::to_string(shown) + "%";
  if (text != percent_text_) {
    percent_text_ = std::move(text);
    ++percent_changes_;
  }
}

}  // namespace quarnix::platform::ui
