// PageWindow: the FLTK window of one page. Built from the page's template, it mirrors the
// page's control states (Sync) and forwards the user's actions to the page. Internal to the
// view library; FltkPageRunner owns one per shown page.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "platform/ui/page.h"

namespace quarnix::platform::ui {

class PageWindow {
 public:
  explicit PageWindow(Page& page);
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  Fl_Double_Window* window() { return window_; }
  Page& page() { return page_; }

  // Shows the page's messages, then mirrors its control states, focus and end on the screen.
  void Sync();

  // Forwarded from the widgets.
  void OnWidget(Fl_Widget* widget);
  void OnClose(bool escape);

 private:
  struct Bound {
    int id;
    ControlKind kind;
    Fl_Widget* widget;
  };
  Fl_Widget* Build(const ControlSpec& control);
  void Apply(const Bound& bound);
  const Bound* FindWidget(const Fl_Widget* widget) const;

  Page& page_;
  Fl_Double_Window* window_ = nullptr;
  std::vector<Bound> bound_;
  std::vector<std::string> shown_labels_;  // the texts the labels were made from
  int applied_focus_moves_ = 0;
};

}  // namespace quarnix::platform::ui
