// A message box with one OK button, its title and icon as the Message gives them; modal, it
// returns when the user has dismissed it.
#pragma once

#include "platform/ui/page.h"

namespace quarnix::platform::ui {

void ShowMessageBox(const Message& message);

}  // namespace quarnix::platform::ui
