#include "uninstaller/progress_model.h"

namespace quarnix::uninstaller {

bool ProgressModel::Step() {
  position_ += kStep;
  if (position_ > kUpper) position_ = kLower + (position_ - kUpper);
  const int percent = (position_ - kLower) * 100 / (kUpper - kLower);
  // Shown as "%d%c": 100 as it is, anything else modulo 100.
  const std::string text = std::to_string(percent == 100 ? 100 : percent % 100) + "%";
  if (text == percent_text_) return false;
  percent_text_ = text;
  return true;
}

}  // namespace quarnix::uninstaller
