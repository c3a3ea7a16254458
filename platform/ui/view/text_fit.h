// Whether a control's text shows whole as the page windows draw it: in the dialog font,
// wrapped where the control wraps its text, within the control's box. Tests check every
// page's texts with it, as no one looks at every page in every state.
#pragma once

#include <string_view>

#include "platform/ui/dialog_template.h"

namespace quarnix::platform::ui {

// For statics and hint boxes (other controls: true). Opens the display: the font's metrics
// are the X server's.
bool TextFitsControl(const ControlSpec& control, std::string_view text);

}  // namespace quarnix::platform::ui
