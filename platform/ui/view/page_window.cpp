#include "platform/ui/view/page_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <string>
#include <string_view>

#include "platform/ui/view/link_widget.h"
#include "platform/ui/view/message_box.h"
#include "platform/ui/view/paint_banner.h"
#include "platform/ui/view/text_fit.h"

namespace quarnix::platform::ui {
namespace {

// The 8-point dialog font at 96 dots per inch.
constexpr int kFontSize = 10;
// The font of every control: MS Sans Serif is narrower than the usual sans-serif faces, so a
// condensed one keeps the texts within the widths the templates give them.
constexpr Fl_Font kDialogFont = FL_FREE_FONT;

class BannerWindow : public Fl_Double_Window {
 public:
  BannerWindow(int width, int height, const char* caption, ResourceLoader resources, int banner)
      : Fl_Double_Window(width, height, caption), resources_(resources), banner_(banner) {}

 protected:
  void draw() override {
    Fl_Double_Window::draw();
    if (banner_ != 0) PaintBanner(resources_, banner_);
  }

 private:
  ResourceLoader resources_;
  int banner_;
};

void WidgetCallback(Fl_Widget* widget, void* data) {
  static_cast<PageWindow*>(data)->OnWidget(widget);
}

void WindowCallback(Fl_Widget* /*window*/, void* data) {
  const bool escape = Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
  static_cast<PageWindow*>(data)->OnClose(escape);
}

Fl_Color ToFlColour(std::uint32_t rgb) {
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8),
                      static_cast<uchar>(rgb));
}

bool IsInput(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kPasswordEdit ||
         kind == ControlKind::kReadOnlyEdit;
}

bool HasLabel(ControlKind kind) {
  return !IsInput(kind) && kind != ControlKind::kComboBox && kind != ControlKind::kProgressBar &&
         kind != ControlKind::kIcon && kind != ControlKind::kEtchedRule;
}

// "@" would start one of FLTK's symbols; "@@" shows it as it is. A static's "\r\n" is one
// line break.
std::string LabelText(std::string_view text) {
  std::string label;
  for (char c : text) {
    if (c == '@') label += '@';
    if (c != '\r') label += c;
  }
  return label;
}

void SetLabel(Fl_Widget* widget, const std::string& text) {
  widget->copy_label(LabelText(text).c_str());
}

// Where a control that shows its text as a label draws it, in pixels. FLTK insets a
// left-aligned label by 3 pixels on each side of its widget.
struct LabelArea {
  DialogRect widget;  // the widget's own box
  DialogRect text;    // where its text goes
  bool wraps;         // the text wraps within the width; else it stays on one line
};

LabelArea LabelAreaOf(const ControlSpec& control) {
  const DialogRect r = ToPixels(control.rect);
  if (control.kind == ControlKind::kHintBox) {
    // A disabled, read-only edit box without a border: its text uses the whole box, so two
    // lines fill one 16 dialog units high, as on Windows.
    return {r, {r.x + 3, r.y, r.width - 6, r.height}, true};
  }
  // A static's text starts at its left edge and may use its whole width, and 6 pixels more:
  // the condensed font is still a little wider than the one the templates were measured with
  // (the longest line of the setup pages needs 4 of them). A static one line high keeps its
  // text on that line; a taller one wraps its words.
  const DialogRect widget{r.x - 3, r.y, r.width + 12, r.height};
  return {widget, {r.x, r.y, r.width + 6, r.height}, control.rect.height > 10};
}

}  // namespace

PageWindow::PageWindow(Page& page) : page_(page) {
  const DialogTemplate& layout = page.layout();
  const DialogRect size = ToPixels(layout.size);
  Fl::set_font(kDialogFont, " DejaVu Sans Condensed");
  window_ = new BannerWindow(size.width, size.height, layout.caption.c_str(), layout.resources,
                             layout.banner);
  if (!layout.has_caption) window_->border(0);
  window_->callback(WindowCallback, this);
  for (const ControlSpec& control : layout.controls) {
    Fl_Widget* widget = Build(control);
    widget->labelsize(kFontSize);
    widget->labelfont(kDialogFont);
    if (HasLabel(control.kind)) SetLabel(widget, control.text);
    if (control.kind == ControlKind::kLink) static_cast<LinkWidget*>(widget)->FitToText();
    if (!control.enabled) widget->deactivate();
    if (!control.visible) widget->hide();
    bound_.push_back({control.id, control.kind, widget});
    shown_labels_.push_back(control.text);
  }
  window_->end();
  if (layout.centred) {
    window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
  }
}

PageWindow::~PageWindow() {
  window_->hide();
  delete window_;  // deletes its widgets
}

Fl_Widget* PageWindow::Build(const ControlSpec& control) {
  const DialogRect r = ToPixels(control.rect);
  Fl_Widget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kStatic:
    case ControlKind::kHintBox: {
      const LabelArea area = LabelAreaOf(control);
      auto* box = new Fl_Box(area.widget.x, area.widget.y, area.widget.width, area.widget.height);
      if (control.kind == ControlKind::kHintBox) box->box(FL_FLAT_BOX);
      box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE |
                 (area.wraps ? FL_ALIGN_WRAP | FL_ALIGN_CLIP : 0));
      widget = box;
      break;
    }
    case ControlKind::kCentredStatic: {
      auto* box = new Fl_Box(r.x, r.y, r.width, r.height);
      box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
      widget = box;
      break;
    }
    case ControlKind::kEdit:
      widget = new Fl_Input(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kPasswordEdit:
      widget = new Fl_Secret_Input(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kReadOnlyEdit:
      widget = new Fl_Output(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kComboBox: {
      // The template's height includes the dropped-down list; the closed box is one edit line
      // (12 dialog units).
      widget = new Fl_Input_Choice(r.x, r.y, r.width, ToPixels({0, 0, 0, 12}).height);
      break;
    }
    case ControlKind::kCheckBox:
      widget = new Fl_Check_Button(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kRadioButton:
      widget = new Fl_Round_Button(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kPushButton:
      widget = new Fl_Button(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kDefaultPushButton:
      widget = new Fl_Return_Button(r.x, r.y, r.width, r.height);
      break;
    case ControlKind::kEtchedRule: {
      auto* rule = new Fl_Box(r.x, r.y + r.height / 2, r.width, 2);
      rule->box(FL_ENGRAVED_FRAME);
      widget = rule;
      break;
    }
    case ControlKind::kLink: {
      const int id = control.id;
      widget = new LinkWidget(r.x, r.y, r.width, r.height, [this, id](LinkWidget::Event event) {
        switch (event) {
          case LinkWidget::Event::kPress: page_.Press(id); break;
          case LinkWidget::Event::kRelease: page_.Click(id); break;
          case LinkWidget::Event::kFocus: page_.FocusChanged(id, true); break;
          case LinkWidget::Event::kUnfocus: page_.FocusChanged(id, false); break;
        }
        Sync();
      });
      break;
    }
    case ControlKind::kProgressBar: {
      auto* bar = new Fl_Progress(r.x, r.y, r.width, r.height);
      bar->selection_color(fl_rgb_color(0, 0, 128));
      widget = bar;
      break;
    }
    case ControlKind::kIcon: {
      auto* box = new Fl_Box(r.x, r.y, r.width, r.height);
      widget = box;
      if (page_.layout().resources != nullptr) {
        const Bitmap icon = page_.layout().resources(ResourceKind::kIcon, control.resource);
        if (!icon.empty()) {
          Fl_RGB_Image picture(icon.rgb.data(), icon.width, icon.height, 3);
          box->image(picture.copy());  // owns its pixels; deleted with the window
        }
      }
      break;
    }
  }
  if (IsInput(control.kind)) {
    auto* input = static_cast<Fl_Input_*>(widget);
    input->textsize(kFontSize);
    input->textfont(kDialogFont);
    input->when(FL_WHEN_CHANGED);
  } else if (control.kind == ControlKind::kComboBox) {
    auto* combo = static_cast<Fl_Input_Choice*>(widget);
    combo->textsize(kFontSize);
    combo->textfont(kDialogFont);
    combo->when(FL_WHEN_CHANGED);
  }
  if (control.kind != ControlKind::kLink) widget->callback(WidgetCallback, this);
  return widget;
}

const PageWindow::Bound* PageWindow::FindWidget(const Fl_Widget* widget) const {
  for (const Bound& bound : bound_) {
    if (bound.widget == widget) return &bound;
  }
  return nullptr;
}

void PageWindow::OnWidget(Fl_Widget* widget) {
  const Bound* bound = FindWidget(widget);
  if (bound == nullptr || bound->id == kNoId) return;
  if (IsInput(bound->kind)) {
    page_.ChangeText(bound->id, static_cast<Fl_Input_*>(widget)->value());
  } else if (bound->kind == ControlKind::kComboBox) {
    page_.ChangeText(bound->id, static_cast<Fl_Input_Choice*>(widget)->value());
  } else {
    page_.Click(bound->id);
  }
  Sync();
}

void PageWindow::OnClose(bool escape) {
  if (escape) {
    page_.Escape();
  } else {
    page_.CloseBox();
  }
  Sync();
}

void PageWindow::Apply(const Bound& bound) {
  const ControlState& state = page_.control(bound.id);
  Fl_Widget* widget = bound.widget;
  if (HasLabel(bound.kind) && state.text != shown_labels_[&bound - bound_.data()]) {
    shown_labels_[&bound - bound_.data()] = state.text;
    SetLabel(widget, state.text);
    if (bound.kind == ControlKind::kLink) static_cast<LinkWidget*>(widget)->FitToText();
    window_->redraw();
  }
  if (IsInput(bound.kind)) {
    auto* input = static_cast<Fl_Input_*>(widget);
    if (state.text != input->value()) input->value(state.text.c_str());
  } else if (bound.kind == ControlKind::kComboBox) {
    auto* combo = static_cast<Fl_Input_Choice*>(widget);
    if (static_cast<int>(state.items.size()) != combo->menubutton()->size() - 1) {
      combo->clear();
      for (const std::string& item : state.items) combo->add(item.c_str());
    }
    if (state.text != combo->value()) combo->value(state.text.c_str());
  } else if (bound.kind == ControlKind::kCheckBox || bound.kind == ControlKind::kRadioButton) {
    static_cast<Fl_Button*>(widget)->value(state.checked ? 1 : 0);
  } else if (bound.kind == ControlKind::kProgressBar) {
    static_cast<Fl_Progress*>(widget)->value(static_cast<float>(state.position));
  }
  if (state.colour != kDefaultColour && widget->labelcolor() != ToFlColour(state.colour)) {
    widget->labelcolor(ToFlColour(state.colour));
    widget->redraw();
  }
  if (state.visible && !widget->visible()) widget->show();
  if (!state.visible && widget->visible()) widget->hide();
  if (state.enabled && !widget->active()) widget->activate();
  if (!state.enabled && widget->active()) widget->deactivate();
}

void PageWindow::Sync() {
  for (const Message& message : page_.TakeMessages()) ShowMessageBox(message);
  for (const Bound& bound : bound_) {
    if (bound.id != kNoId) Apply(bound);
  }
  if (page_.window_enabled() && !window_->active()) window_->activate();
  if (!page_.window_enabled() && window_->active()) window_->deactivate();
  if (page_.focus_moves() != applied_focus_moves_) {
    applied_focus_moves_ = page_.focus_moves();
    for (const Bound& bound : bound_) {
      if (bound.id != page_.focus()) continue;
      bound.widget->take_focus();
      if (IsInput(bound.kind)) {
        auto* input = static_cast<Fl_Input_*>(bound.widget);
        input->position(input->size(), 0);  // the whole text selected
      }
      break;
    }
  }
  if (page_.closed()) window_->hide();
}

bool TextFitsControl(const ControlSpec& control, std::string_view text) {
  if (control.kind != ControlKind::kStatic && control.kind != ControlKind::kHintBox) return true;
  fl_open_display();
  Fl::set_font(kDialogFont, " DejaVu Sans Condensed");
  fl_font(kDialogFont, kFontSize);
  const LabelArea area = LabelAreaOf(control);
  // As the label is drawn: wrapped at the text's width, or on one line.
  int width = area.wraps ? area.text.width : 0;
  int height = 0;
  fl_measure(LabelText(text).c_str(), width, height);
  return width <= area.text.width && height <= area.text.height;
}

}  // namespace quarnix::platform::ui
