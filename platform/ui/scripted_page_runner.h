// ScriptedPageRunner: shows pages without a display by playing one prepared script of user
// actions on each page it is asked to run, in order. Tests use it to walk through wizards, and
// an unattended installation uses it to give the pages their answers; each page still runs its
// own checks and writes. A page that its script leaves open (or that finds no script left)
// ends with PageResult::kNone, as if the user had walked away.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/page_runner.h"

namespace quarnix::platform::ui {

class ScriptedPageRunner : public PageRunner {
 public:
  using Script = std::function<void(Page& page)>;

  void Add(Script script) { scripts_.push_back(std::move(script)); }

  PageResult RunModal(Page& page) override;
  std::unique_ptr<ProgressDisplay> OpenProgress(const DialogTemplate& layout,
                                                Page& owner) override;

  // Every message the pages posted, in order, and how many pages were shown.
  const std::vector<Message>& messages() const { return messages_; }
  int pages_shown() const { return pages_shown_; }
  bool scripts_left() const { return !scripts_.empty(); }

 private:
  std::deque<Script> scripts_;
  std::vector<Message> messages_;
  int pages_shown_ = 0;
};

}  // namespace quarnix::platform::ui
