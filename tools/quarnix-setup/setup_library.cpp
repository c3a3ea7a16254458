/*
 * Opens the setup helper library once per process and resolves the six exports of SetupLibrary by
 * name, reporting every missing name in one message.
 */
#include "tools/quarnix-setup/setup_library.h"

#include <type_traits>

#include "platform/automation/library.h"

namespace quarnix::tools {

std::string LoadSetupLibrary(std::string_view path, SetupLibrary* library) {
  // Loaded once and never unloaded: the pages' toolkit keeps state for the whole process.
  static automation::Library* const loaded = new automation::Library(path);
  if (!loaded->IsLoaded()) {
    return "Cannot load the setup helper " + std::string(path) + ": " + loaded->error();
  }
  std::string missing;
  // Each pointer is set even when others are missing; missing names are joined, as in "AddToINI,
  // GetQelSMTPSettings".
  auto find = [&](auto** function, const char* name) {
    *function = reinterpret_cast<std::remove_reference_t<decltype(*function)>>(loaded->Symbol(name));
    if (*function == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
  };
  find(&library->GetAdminPassword, "GetAdminPassword");
  find(&library->GetSystemName, "GetSystemName");
  find(&library->AddToRegistry, "AddToRegistry");
  find(&library->AddToINI, "AddToINI");
  find(&library->GetAdvancedSettings, "GetAdvancedSettings");
  find(&library->GetQelSMTPSettings, "GetQelSMTPSettings");
  if (!missing.empty()) return "The setup helper " + std::string(path) + " lacks " + missing + ".";
  return "";
}

}  // namespace quarnix::tools
