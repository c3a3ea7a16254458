#include "zip_component/permission_step.h"

namespace quarnix::qelzip {

// Until the gate lands every call bypasses it: no policy files are looked up and every
// operation passes.
void LookUpPolicyFiles(PolicyFiles* files) {
  files->admin_ini_path.clear();
  files->website_ini_path.clear();
  files->bypass = true;
}

bool DecidePermission(const PermissionRequest& /*request*/, const PolicyFiles& /*files*/,
                      std::string* /*error_reason*/) {
  return true;
}

}  // namespace quarnix::qelzip
