// The four exports of QelQuarnixBox.so; everything else in the library is hidden.
#include "admin_component/identifiers.h"
#include "admin_component/quarnix_box.h"
#include "admin_component/result_objects.h"
#include "platform/automation/component_server.h"
#include "platform/automation/module.h"

namespace quarnix::admin {
namespace {

using automation::ClassInfo;
using automation::ServerInfo;

// QBGetAll and QBGetAllEntries are made only by the component itself and are not registered.
constexpr ClassInfo kClasses[] = {
    {kClsidQuarnixBox, kQuarnixBoxProgId, 1, kQuarnixBoxDescription, "Apartment",
     &automation::CreateInstanceOf<QuarnixBox>},
    {kClsidQBGet, kQBGetProgId, 1, kQBGetDescription, "Apartment",
     &automation::CreateInstanceOf<QBGet>},
};
constexpr ServerInfo kServer{{kLibidQelQuarnixBoxLib, kTypeLibraryName, kTypeLibraryMajor,
                              kTypeLibraryMinor, kTypeLibraryLocale, kTypeLibraryHelp},
                             kClasses};

}  // namespace
}  // namespace quarnix::admin

#define QELQUARNIXBOX_EXPORT extern "C" __attribute__((visibility("default")))

using quarnix::automation::Guid;
using quarnix::automation::HRESULT;

QELQUARNIXBOX_EXPORT HRESULT DllGetClassObject(const Guid& clsid, const Guid& iid, void** out) {
  return quarnix::automation::GetClassObject(quarnix::admin::kServer, clsid, iid, out);
}

QELQUARNIXBOX_EXPORT HRESULT DllCanUnloadNow() { return quarnix::automation::ModuleCanUnloadNow(); }

QELQUARNIXBOX_EXPORT HRESULT DllRegisterServer() {
  return quarnix::automation::RegisterServer(quarnix::admin::kServer,
                                             reinterpret_cast<const void*>(&DllRegisterServer));
}

QELQUARNIXBOX_EXPORT HRESULT DllUnregisterServer() {
  return quarnix::automation::UnregisterServer(quarnix::admin::kServer);
}
