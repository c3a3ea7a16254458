// The four exports of QelZIP.so; everything else in the library is hidden.
#include "platform/automation/component_server.h"
#include "platform/automation/dispatch_object.h"
#include "platform/automation/module.h"
#include "zip_component/identifiers.h"
#include "zip_component/zip_object.h"

namespace quarnix::qelzip {
namespace {

using automation::ClassInfo;
using automation::ServerInfo;

// Only ZIP has a class factory: collections and their items are made by a ZIP object.
constexpr ClassInfo kClasses[] = {{kClsidZip, kVersionIndependentProgId, 1, kClassDescription,
                                   "Apartment", &automation::CreateInstanceOf<ZipObject>}};
constexpr ServerInfo kServer{{kLibidQelZipLib, kTypeLibraryName, kTypeLibraryMajor,
                              kTypeLibraryMinor, kTypeLibraryLocale, kTypeLibraryHelp},
                             kClasses};

}  // namespace
}  // namespace quarnix::qelzip

#define QELZIP_EXPORT extern "C" __attribute__((visibility("default")))

using quarnix::automation::Guid;
using quarnix::automation::HRESULT;

QELZIP_EXPORT HRESULT DllGetClassObject(const Guid& clsid, const Guid& iid, void** out) {
  return quarnix::automation::GetClassObject(quarnix::qelzip::kServer, clsid, iid, out);
}

QELZIP_EXPORT HRESULT DllCanUnloadNow() { return quarnix::automation::ModuleCanUnloadNow(); }

QELZIP_EXPORT HRESULT DllRegisterServer() {
  return quarnix::automation::RegisterServer(quarnix::qelzip::kServer,
                                             reinterpret_cast<const void*>(&DllRegisterServer));
}

QELZIP_EXPORT HRESULT DllUnregisterServer() {
  return quarnix::automation::UnregisterServer(quarnix::qelzip::kServer);
}
