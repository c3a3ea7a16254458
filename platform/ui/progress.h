// The state of a progress bar and its percentage text, as a progress window shows it: range
// 0..10000 and step 1 unless set otherwise, the percentage (position − lower) × 100 ÷ (upper −
// lower) rounded down and shown as "N%", where 100 shows as 100 and any other value modulo 100.
// ProgressDisplay is what page logic drives; ProgressModel is the display without a window.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform::ui {

class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void SetPhase(std::string_view text) = 0;
  // Moves the bar forward by its step.
  virtual void Step() = 0;
};

class ProgressModel : public ProgressDisplay {
 public:
  // `initial_percent_text` is what the window shows before the first step (" 0 %").
  explicit ProgressModel(std::string initial_percent_text = "");

  void SetRange(int lower, int upper);
  void SetStepSize(int step) { step_ = step; }

  void SetPhase(std::string_view text) override { phase_ = std::string(text); }
  void Step() override;

  int lower() const { return lower_; }
  int upper() const { return upper_; }
  int position() const { return position_; }
  const std::string& phase() const { return phase_; }
  const std::string& percent_text() const { return percent_text_; }
  // How often the percentage text was replaced (it is replaced only when it differs).
  int percent_changes() const { return percent_changes_; }

 private:
  int lower_ = 0;
  int upper_ = 10000;
  int step_ = 1;
  int position_ = 0;
  std::string phase_;
  std::string percent_text_;
  int percent_changes_ = 0;
};

}  // namespace quarnix::platform::ui
