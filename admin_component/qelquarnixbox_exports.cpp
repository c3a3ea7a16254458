// The four exports of QelQuarnixBox.so; everything else in the library is hidden.
#include "admin_component/identifiers.h"
#include "admin_component/quarnix_box.h"
#include "admin_component/result_objects.h"
#include "platform/automation/component_exports.h"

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

QUARNIX_COMPONENT_EXPORTS(quarnix::admin::kServer)
