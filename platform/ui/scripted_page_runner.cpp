/*
 * Plays the queued scripts on pages in order and returns the result each page ends with; progress
 * windows become ProgressModels that start from the layout's percentage text.
 */
#include "platform/ui/scripted_page_runner.h"

namespace quarnix::platform::ui {

// This runner stands in for the page's own runner only while the script runs, so any page or
// progress window that the script opens goes through it.
PageResult ScriptedPageRunner::RunModal(Page& page) {
  ++pages_shown_;
  PageRunner* previous = page.runner();
  page.set_runner(this);
  page.Open();
  if (!scripts_.empty()) {
    Script script = std::move(scripts_.front());
    scripts_.pop_front();
    script(page);
  }
  for (Message& message : page.TakeMessages()) messages_.push_back(std::move(message));
  page.set_runner(previous);
  return page.result();
}

std::unique_ptr<ProgressDisplay> ScriptedPageRunner::OpenProgress(const DialogTemplate& layout,
                                                                  Page& /*owner*/) {
  // The text of the first kStatic is the percentage shown before the first step.
  for (const ControlSpec& control : layout.controls) {
    if (control.kind == ControlKind::kStatic) return std::make_unique<ProgressModel>(control.text);
  }
  return std::make_unique<ProgressModel>();
}

}  // namespace quarnix::platform::ui
