#include "zip_component/permission_step.h"

#include "sentrel/policy_file.h"
#include "sentrel/sentrel_gate.h"

namespace quarnix::qelzip {
namespace {

// The full path of the file, or "" when the lookup failed (its message is not an error here:
// a host without the policy files does not enforce the Sentrel).
bool Locate(std::string_view name, std::string* path) {
  if (sentrel::LocatePolicyFile(name, path)) return true;
  path->clear();
  return false;
}

}  // namespace

void LookUpPolicyFiles(PolicyFiles* files) {
  const bool admin_found = Locate(sentrel::kAdminIni, &files->admin_ini_path);
  const bool website_found = Locate(sentrel::kWebSiteIni, &files->website_ini_path);
  files->bypass = !admin_found || !website_found;
}

bool DecidePermission(const PermissionRequest& request, const PolicyFiles& files,
                      std::string* error_reason, std::string* confined_to) {
  const sentrel::SentrelGateInputs inputs{
      .component = request.component,
      .method = request.method,
      .paths = request.paths,
      .policy_files_present = !files.bypass,
      .admin_ini = files.admin_ini_path,
      .website_ini = files.website_ini_path,
  };
  return sentrel::SentrelGate(inputs, error_reason, confined_to);
}

}  // namespace quarnix::qelzip
