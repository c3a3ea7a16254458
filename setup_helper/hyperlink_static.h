// HyperlinkStatic: the state of a static text control that behaves as a web link, and what
// opening it does. The page owning the control forwards the control's press, click (release
// or Space) and focus loss here and shows the colour this gives; the view underlines the text,
// fits the control to it and shows the hand cursor.
//
// Opening: ShellExecute "open" of the address; when that fails, the command registered for
// ".htm" under HKEY_CLASSES_ROOT, cut before its "%1", followed by a blank and the address,
// started with WinExec. Either success marks the link visited; a failure gives the message
// "Can't open link:\n\n" and the reason for its code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnix::setup {

class HyperlinkStatic {
 public:
  inline static constexpr std::uint32_t kUnvisitedColour = 0x0000FF;  // RGB(0, 0, 255)
  inline static constexpr std::uint32_t kVisitedColour = 0x800080;    // RGB(128, 0, 128)
  inline static constexpr std::uint32_t kFocusColour = 0x008080;      // RGB(0, 128, 128)

  // Attaches to a control showing `window_text`: without an address the text is the address;
  // an empty text shows the address. Returns the text the control shows.
  std::string Attach(std::string_view window_text, std::string_view address);

  void Press() { focus_ = true; }
  // The pointer's hover is the view's (the hand cursor); only the focus changes the colour.
  void LoseFocus() { focus_ = false; }
  // Opens the address; "" on success, else the message to show.
  std::string Open();

  std::uint32_t Colour() const;
  bool visited() const { return visited_; }
  bool focus() const { return focus_; }
  const std::string& address() const { return address_; }

  // The reason shown for a ShellExecute / WinExec failure code.
  static std::string FailureReason(int code);
  // The registered command for ".htm" cut before its "%1" ("" when none can be read).
  static std::string RegisteredOpenCommand();

 private:
  std::string address_;
  bool visited_ = false;
  bool focus_ = false;
};

}  // namespace quarnix::setup
