/*
 * Decides whether the page calling the administration component may do so. The page path comes
 * from a PageSource and its name is judged first. Its folder is then compared with the registry's
 * InstallationPath plus "/Admin". The registry is read only for pages whose name already passes.
 */
#include "sentrel/admin_page_gate.h"

#include <string_view>

#include "platform/text/text.h"
#include "sentrel/refusal_messages.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::sentrel {
namespace {

bool IsAdministrationPageName(std::string_view name) {
  // Shorter names are refused outright, so a bare "act_" fails while "dsp_x" passes.
  if (name.size() < 5) return false;
  return platform::EqualsNoCase(name, "index.asp") || platform::StartsWithNoCase(name, "dsp_") ||
         platform::StartsWithNoCase(name, "act_");
}

}  // namespace

bool AdminPageGate(const PageSource& page_source, std::string* error_reason) {
  std::string page;
  if (!page_source(&page)) {
    *error_reason = std::move(page);
    return false;
  }
  const size_t slash = page.rfind('/');
  if (slash == std::string::npos ||
      !IsAdministrationPageName(std::string_view(page).substr(slash + 1))) {
    *error_reason = std::string(kAdminPageRefusal);
    return false;
  }
  std::string admin_folder;
  if (!shared::RegistryStore::ReadString(shared::kVendorRoot, shared::kVendorKey,
                                         shared::kInstallationPath, &admin_folder)) {
    *error_reason = std::move(admin_folder);
    return false;
  }
  // Appended as it is: an InstallationPath stored with a trailing "/" matches no page.
  admin_folder += "/Admin";
  // This is an exact, case-sensitive text comparison with no normalizing, so "Admin//", "admin" or
  // a path through ".." never matches.
  if (std::string_view(page).substr(0, slash) != admin_folder) {
    *error_reason = std::string(kAdminPageRefusal);
    return false;
  }
  return true;
}

bool AdminPageGate(std::string* error_reason) {
  return AdminPageGate(RequestPath, error_reason);
}

}  // namespace quarnix::sentrel
