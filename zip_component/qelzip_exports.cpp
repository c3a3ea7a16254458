// The four exports of QelZIP.so; everything else in the library is hidden.
#include "platform/automation/component_exports.h"
#include "platform/automation/dispatch_object.h"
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

QUARNIX_COMPONENT_EXPORTS(quarnix::qelzip::kServer)
