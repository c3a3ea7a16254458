// The hint box of the wizard frame: a disabled, read-only, multi-line edit box below an input
// that shows a fixed explanatory text, set when the page opens.
#pragma once

#include "platform/ui/dialog_template.h"

namespace quarnix::setup {

inline platform::ui::ControlSpec HintBox(int id, platform::ui::DialogRect rect) {
  return platform::ui::ControlSpec{id, platform::ui::ControlKind::kHintBox, "", rect}.Disabled();
}

}  // namespace quarnix::setup
