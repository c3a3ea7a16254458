// FltkPageRunner: shows pages as real windows on the X display (FLTK 1.3). Each page is a
// modal window built from its DialogTemplate (dialog units converted to pixels), its banner
// painted with PaintBanner on every repaint; the window shows the page's control states and
// reports every click, text change, focus change, close box and Escape to the page, then shows
// the page's messages, moves the focus where the page put it and closes when the page ended.
// This header needs no FLTK; deliverables include it and link quarnix_platform_ui_view.
#pragma once

#include <map>
#include <memory>

#include "platform/ui/page_runner.h"
#include "platform/ui/view/display.h"

namespace quarnix::platform::ui {

class PageWindow;

class FltkPageRunner : public PageRunner {
 public:
  FltkPageRunner();
  ~FltkPageRunner() override;

  PageResult RunModal(Page& page) override;
  std::unique_ptr<ProgressDisplay> OpenProgress(const DialogTemplate& layout,
                                                Page& owner) override;
  void Repaint(Page& page) override;

 private:
  std::map<const Page*, PageWindow*> shown_;
};

}  // namespace quarnix::platform::ui
