// Uninstall: the uninstall wizard. It takes no arguments: it shows the choice page and ends
// when that page closes.
#include <iostream>

#include "platform/ui/view/fltk_page_runner.h"
#include "uninstaller/choice_page.h"

int main() {
  if (!quarnix::platform::ui::DisplayAvailable()) {
    std::cerr << "Uninstall needs a display; quarnix-uninstall does the same on a terminal.\n";
    return 1;
  }
  quarnix::platform::ui::FltkPageRunner runner;
  quarnix::uninstaller::ChoicePage choice;
  runner.RunModal(choice);
  return 0;
}
