/*
 * Shows each page in its own FLTK window and, while it is shown, maps the page to that window, so
 * that OpenProgress can find the owner window and Repaint can reach it.
 */
#include "platform/ui/view/fltk_page_runner.h"

#include <FL/Fl.H>

#include "platform/ui/view/page_window.h"
#include "platform/ui/view/progress_window.h"

namespace quarnix::platform::ui {

FltkPageRunner::FltkPageRunner() = default;

FltkPageRunner::~FltkPageRunner() = default;

PageResult FltkPageRunner::RunModal(Page& page) {
  PageRunner* previous = page.runner();
  page.set_runner(this);
  PageWindow view(page);
  // The page is registered before Open, so a page that opens a progress window or repaints from
  // OnOpen finds its window.
  shown_[&page] = &view;
  page.Open();
  view.window()->set_modal();
  view.window()->show();
  // Brought to the foreground: raised above the others and given the input focus.
  if (page.layout().foreground) view.window()->show();
  view.Sync();
  while (view.window()->shown()) Fl::wait();
  shown_.erase(&page);
  page.set_runner(previous);
  // Handles any pending events once, without waiting, now that the window has been hidden.
  Fl::check();
  return page.result();
}

std::unique_ptr<ProgressDisplay> FltkPageRunner::OpenProgress(const DialogTemplate& layout,
                                                              Page& owner) {
  const auto shown = shown_.find(&owner);
  // An owner that this runner is not showing gets a progress window with no owner.
  Fl_Window* owner_window = shown != shown_.end() ? shown->second->window() : nullptr;
  return std::make_unique<ProgressWindow>(layout, owner_window);
}

void FltkPageRunner::Repaint(Page& page) {
  const auto shown = shown_.find(&page);
  if (shown == shown_.end()) return;
  shown->second->Sync();
  Fl::flush();
}

}  // namespace quarnix::platform::ui
