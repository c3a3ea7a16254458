// Whether the X display the pages would show on can be used. FLTK ends the program when it
// cannot open its display, so this is asked first; it needs no toolkit.
#pragma once

namespace quarnix::platform::ui {

// $DISPLAY set, not empty, and answering. Without one, pages can only be run by a
// ScriptedPageRunner.
bool DisplayAvailable();

// $DISPLAY set and not empty, whether or not it answers.
bool DisplayNamed();

}  // namespace quarnix::platform::ui
