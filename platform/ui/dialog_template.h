// A dialog laid out as a Windows dialog template: a caption, a size and controls, all in
// dialog units of the 8-point dialog font. Pure data: the page models read it and the FLTK
// view builds its window from it; nothing here needs a display.
//
// A deliverable writes one DialogTemplate per page, copying the ids, texts and positions of
// its dialog resources, e.g.
//
//   DialogTemplate page{"InstallShield Wizard", {0, 0, 331, 218}};
//   page.controls.push_back({kNoId, ControlKind::kStatic, "Password", {17, 85, 32, 8}});
//   page.controls.push_back({1005, ControlKind::kPasswordEdit, "", {89, 83, 71, 12}});
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarnix::platform::ui {

// Controls without an id (Windows' IDC_STATIC); any number of them may share it.
inline constexpr int kNoId = -1;

struct DialogRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Dialog units become pixels as for an 8-point dialog font: x × 6 / 4, y × 13 / 8.
DialogRect ToPixels(const DialogRect& dialog_units);

enum class ControlKind {
  kStatic,             // text, left aligned, wrapping at the control's width
  kCentredStatic,      // text, centred
  kEdit,               // single-line edit box
  kPasswordEdit,       // single-line edit box that shows no characters
  kReadOnlyEdit,       // single-line edit box the user cannot change
  kHintBox,            // multi-line read-only edit box (hint boxes, message boxes)
  kComboBox,           // drop-down list with an edit field
  kCheckBox,
  kRadioButton,        // grouped by the page's binding, not by the template
  kPushButton,
  kDefaultPushButton,  // the button Return presses
  kEtchedRule,         // an etched frame used as a horizontal rule
  kLink,               // a static text that behaves as a web link
  kProgressBar,
  kIcon,               // the resource named by ControlSpec::resource
};

struct ControlSpec {
  ControlSpec(int id_, ControlKind kind_, std::string text_, DialogRect rect_)
      : id(id_), kind(kind_), text(std::move(text_)), rect(rect_) {}
  // Shown but disabled, or hidden, in the template.
  ControlSpec& Disabled() {
    enabled = false;
    return *this;
  }
  ControlSpec& Hidden() {
    visible = false;
    return *this;
  }

  int id = kNoId;
  ControlKind kind = ControlKind::kStatic;
  std::string text;
  DialogRect rect;
  bool enabled = true;
  bool visible = true;
  int resource = 0;  // icon id for kIcon
};

// A picture from a deliverable's own resources: 24-bit RGB rows, top row first.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool empty() const { return width <= 0 || height <= 0; }
};

enum class ResourceKind { kBitmap, kIcon };
// Loads a deliverable's bitmap or icon by id; an empty Bitmap when it has none of that id.
using ResourceLoader = Bitmap (*)(ResourceKind kind, int id);

struct DialogTemplate {
  DialogTemplate(std::string caption_, DialogRect size_)
      : caption(std::move(caption_)), size(size_) {}

  std::string caption;
  DialogRect size;            // only width and height are used
  bool has_caption = true;    // false: a pop-up without caption (progress windows)
  bool centred = true;        // centred on the screen
  bool foreground = false;    // brought to the foreground when it opens
  int banner = 0;             // bitmap painted with PaintBanner on every repaint; 0 none
  ResourceLoader resources = nullptr;
  std::vector<ControlSpec> controls;
};

}  // namespace quarnix::platform::ui
