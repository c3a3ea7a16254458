// LinkWidget: a static text shown as a web link: its text underlined in the colour the page
// gives it, on a transparent background, the hand cursor while the pointer is over it. A press
// takes the keyboard focus and is reported to the page as Press, the release and the Space key
// as Click; focus changes are reported and redraw it.
#pragma once

#include <FL/Fl_Box.H>

#include <functional>

namespace quarnix::platform::ui {

class LinkWidget : public Fl_Box {
 public:
  enum class Event { kPress, kRelease, kFocus, kUnfocus };
  LinkWidget(int x, int y, int width, int height, std::function<void(Event)> on_event);

  // Resizes the widget to its text in its font, keeping its left edge.
  void FitToText();

 protected:
  void draw() override;
  int handle(int event) override;

 private:
  std::function<void(Event)> on_event_;
};

}  // namespace quarnix::platform::ui
