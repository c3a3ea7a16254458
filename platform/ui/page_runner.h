// PageRunner: what shows pages. The FLTK runner (view/fltk_page_runner.h) shows them as modal
// windows; ScriptedPageRunner (scripted_page_runner.h) plays prepared user actions on them
// without a display. Page logic that opens a further page, or a progress window for a long
// run, does so through the runner it was shown by (Page::runner()), so it works with both:
//
//   void ChoicePage::OnClick(int id) {
//     if (id != kNextButton) return;
//     UninstallPage next(kind_);
//     if (runner()->RunModal(next) == PageResult::kCancel) End(PageResult::kCancel);
//   }
//
//   std::unique_ptr<ProgressDisplay> progress = runner()->OpenProgress(ProgressTemplate(), *this);
//   progress->SetPhase("Removing Files");
//   for (int i = 0; i < 1666; ++i) progress->Step();
#pragma once

#include <memory>

#include "platform/ui/page.h"
#include "platform/ui/progress.h"

namespace quarnix::platform::ui {

class PageRunner {
 public:
  virtual ~PageRunner() = default;

  // Opens the page (Page::Open), shows it and returns once it has closed, with its result.
  virtual PageResult RunModal(Page& page) = 0;

  // A modeless progress window laid out by `layout` (its progress bar is the control of kind
  // kProgressBar, its phase text the kCentredStatic, its percentage the other kStatic). While it
  // exists the owner page's window is disabled, if it was enabled; closing it (destroying the
  // display) enables the owner again. Every Step first lets the windows repaint and respond.
  virtual std::unique_ptr<ProgressDisplay> OpenProgress(const DialogTemplate& layout,
                                                        Page& owner) = 0;

  // Shows the page's current control states at once, from inside a handler that then keeps
  // the thread busy (a network probe with its button disabled). Nothing to do without a window.
  virtual void Repaint(Page& /*page*/) {}
};

}  // namespace quarnix::platform::ui
