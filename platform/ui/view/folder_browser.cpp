/*
 * Wraps fl_dir_chooser, starting at "/", and accepts the choice only when, without its trailing
 * slashes, IsFolder holds for it.
 */
#include "platform/ui/view/folder_browser.h"

#include <FL/Fl_File_Chooser.H>

#include "platform/file_system/file_system.h"
#include "platform/path/path.h"

namespace quarnix::platform::ui {

std::string BrowseForFolder(std::string_view title) {
  const std::string message(title);
  const char* chosen = fl_dir_chooser(message.c_str(), "/", 0);
  if (chosen == nullptr) return "";
  const std::string folder(WithoutTrailingSlashes(chosen));
  return IsFolder(folder) ? folder : "";
}

}  // namespace quarnix::platform::ui
