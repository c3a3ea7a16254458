// Page: the model of one dialog page, with no toolkit in it. It holds what is on the screen
// (each control's text, tick, enabled and visible state, colour), the fields the page's logic
// works on and the bindings between the two, and the outcome of every user action: messages to
// show, the control to focus, whether and how the page closed. A view (platform/ui/view) shows
// the state and reports the user's actions; a test does the same by calling the actions
// directly, so every page can be driven without a display.
//
// The binding rules are those of dialog data exchange:
// - UpdateData(true) reads every bound field back from its control, UpdateData(false) writes
//   every field to its control;
// - a field bound as an unsigned integer whose control does not hold a decimal integer from 0
//   to 4294967295 stops the read with the message "Please enter a positive integer." and the
//   focus back in that control;
// - a field bound as a choice reads the index of its drop-down list's text among the list's
//   items; a text that is none of them puts the field's item back on the screen;
// - every text change of an edit box and every selection change of a combo box reads all
//   fields back; a click on a bound check box flips its field, one on a bound radio button sets
//   its group's field, and then every field is written back to the controls.
//
// A page subclass binds its fields in its constructor and overrides the On... handlers:
//
//   class NamePage : public Page {
//    public:
//     NamePage() : Page(MakeTemplate()) { BindText(2051, &name_); }
//    protected:
//     void OnClick(int id) override {
//       if (id == kNextButton && UpdateData(true)) End(PageResult::kOk);
//     }
//    private:
//     std::string name_ = "QuarnixAdmin";
//   };
//
// The view runs a page through a PageRunner (page_runner.h); nested pages and progress windows
// are opened through runner() from inside a handler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace quarnix::platform::ui {

class PageRunner;

enum class PageResult { kNone, kOk, kCancel };

enum class MessageIcon { kNone, kExclamation, kInformation };

// A message box with one OK button. `beep` sounds the exclamation sound before it shows.
struct Message {
  std::string title;
  std::string text;
  MessageIcon icon = MessageIcon::kExclamation;
  bool beep = false;
};

inline constexpr std::uint32_t kDefaultColour = 0xFFFFFFFF;
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

struct ControlState {
  std::string text;     // edit text, label, or the selected text of a combo box
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::uint32_t colour = kDefaultColour;  // text colour, kDefaultColour for the default
  std::vector<std::string> items;         // the list of a combo box
  int position = 0;                       // a progress bar's position
};

inline constexpr const char* kPositiveIntegerMessage = "Please enter a positive integer.";

class Page {
 public:
  explicit Page(DialogTemplate layout);
  virtual ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  const DialogTemplate& layout() const { return layout_; }

  // The user's actions, as the view reports them.
  void Open();  // OnOpen, then every field written to its control
  void Click(int id);
  void Press(int id);                            // mouse button down on a control
  void ChangeText(int id, std::string_view text);  // an edit box's text or a combo's selection
  void FocusChanged(int id, bool has_focus);
  void CloseBox();  // the window's close box
  void Escape();    // the Escape key

  // What is on the screen. Ids not in the template are created on first use.
  ControlState& control(int id);
  const ControlState& control(int id) const;
  bool has_control(int id) const;

  // The outcome of the actions so far.
  std::vector<Message> TakeMessages();
  const std::vector<Message>& messages() const { return messages_; }
  int focus() const { return focus_; }
  // Counts the page's own focus moves, so a view moves the focus again to the same control.
  int focus_moves() const { return focus_moves_; }
  bool closed() const { return result_ != PageResult::kNone; }
  PageResult result() const { return result_; }
  // Cleared while a long run disables the window (see PageRunner::OpenProgress).
  bool window_enabled() const { return window_enabled_; }

  // Set by the runner for the time the page is shown.
  void set_runner(PageRunner* runner) { runner_ = runner; }
  PageRunner* runner() const { return runner_; }

 protected:
  void BindText(int id, std::string* field);
  void BindUnsigned(int id, std::uint32_t* field);
  void BindCheck(int id, int* field);
  // Radio buttons `ids`, in order; the field holds the index of the selected one.
  void BindRadioGroup(std::vector<int> ids, int* field);
  // A drop-down list; the field holds the index of the selected item in the control's items.
  // A text that is none of the items reads as the field's item, which goes back on the screen.
  void BindChoice(int id, int* field);

  bool UpdateData(bool save);
  void Post(Message message);
  void SetFocus(int id) {
    focus_ = id;
    ++focus_moves_;
  }
  void End(PageResult result) { result_ = result; }
  void set_window_enabled(bool enabled) { window_enabled_ = enabled; }

  virtual void OnOpen() {}
  virtual void OnClick(int /*id*/) {}
  virtual void OnPress(int /*id*/) {}
  virtual void OnTextChange(int /*id*/) {}
  virtual void OnFocusChange(int /*id*/, bool /*has_focus*/) {}
  virtual void OnCloseBox() {}
  virtual void OnEscape() {}

 private:
  enum class FieldKind { kText, kUnsigned, kCheck, kRadio, kChoice };
  struct Binding {
    FieldKind kind;
    std::vector<int> ids;
    void* field;
  };
  struct Entry {
    int id;
    ControlState state;
  };

  const Binding* BindingOf(int id) const;
  Entry* Find(int id);
  const Entry* Find(int id) const;

  DialogTemplate layout_;
  std::vector<Entry> controls_;
  std::vector<Binding> bindings_;
  std::vector<Message> messages_;
  int focus_ = kNoId;
  int focus_moves_ = 0;
  PageResult result_ = PageResult::kNone;
  bool window_enabled_ = true;
  PageRunner* runner_ = nullptr;
};

// Whether `text` is a decimal integer from 0 to 4294967295 (blanks around it allowed).
bool ParseUnsigned(std::string_view text, std::uint32_t* value);

}  // namespace quarnix::platform::ui
