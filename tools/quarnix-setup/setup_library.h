// setup/Quarnix.so of the installation, loaded as the installer loads it and kept loaded for
// the rest of the run; its exports by their C names.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::tools {

struct SetupLibrary {
  int (*GetAdminPassword)(char* buffer) = nullptr;
  const char* (*GetSystemName)() = nullptr;
  const char* (*AddToRegistry)(const char* password) = nullptr;
  const char* (*AddToINI)(const char* folder, const char* component, const char* ignored) = nullptr;
  int (*GetAdvancedSettings)(int back_enabled, int* admin_pages_wanted, char* admin_folder,
                             char* examples_folder) = nullptr;
  int (*GetQelSMTPSettings)(int back_enabled, int simple_mode) = nullptr;
};

// Loads the library (once per process) and finds every export; "" or the message saying what
// is missing.
std::string LoadSetupLibrary(std::string_view path, SetupLibrary* library);

}  // namespace quarnix::tools
