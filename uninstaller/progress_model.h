// The progress window's state: the phase text, a bar from 0 to 10000 stepped by 1, and the
// percentage shown beside it. The text changes only when the whole percentage does.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::uninstaller {

class ProgressModel {
 public:
  static constexpr int kLower = 0;
  static constexpr int kUpper = 10000;
  static constexpr int kStep = 1;

  const std::string& phase_text() const { return phase_text_; }
  const std::string& percent_text() const { return percent_text_; }
  int position() const { return position_; }

  void SetPhaseText(std::string_view text) { phase_text_ = text; }
  // Moves the bar by one step (past the upper bound it starts over from the lower one, as a
  // stepped progress bar does); true when the percentage text changed.
  bool Step();

 private:
  std::string phase_text_;
  std::string percent_text_ = " 0 %";
  int position_ = kLower;
};

}  // namespace quarnix::uninstaller
