// A stand-in component library for the uninstaller's tests, built once per component name
// (FIXTURE_NAME): regsvr32 registers it as the key "NAME.Fixture" under HKEY_CLASSES_ROOT and
// unregisters it by deleting that key, so a test sees which libraries were unregistered.
#include <string>

#include "platform/automation/hresult.h"
#include "shared/registry_store.h"

namespace {

const std::string kKey = std::string(FIXTURE_NAME) + ".Fixture";

}  // namespace

extern "C" __attribute__((visibility("default"))) quarnix::automation::HRESULT DllRegisterServer() {
  return quarnix::shared::RegistryStore::WriteString(quarnix::shared::HKEY_CLASSES_ROOT, kKey, "",
                                                     FIXTURE_NAME)
                 .empty()
             ? quarnix::automation::S_OK
             : quarnix::automation::E_FAIL;
}

extern "C" __attribute__((visibility("default"))) quarnix::automation::HRESULT DllUnregisterServer() {
  return quarnix::shared::RegistryStore::DeleteKey(quarnix::shared::HKEY_CLASSES_ROOT, kKey).empty()
             ? quarnix::automation::S_OK
             : quarnix::automation::E_FAIL;
}
