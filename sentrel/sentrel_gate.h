// SentrelGate: whether the calling page's site may run this method of this component on these
// paths. Everything it needs is read afresh at every call (the registry switch, Admin.ini,
// WebSite.ini, the calling page); nothing is kept between calls.
#pragma once

#include <string>
#include <string_view>

#include "sentrel/path_confinement.h"
#include "sentrel/request_path.h"

namespace quarnix::sentrel {

struct SentrelGateInputs {
  std::string_view component;  // "QelZIP"
  std::string_view method;     // "Zip", "UnZip", "List", "Extract" or "Delete"
  MethodPaths paths;
  bool policy_files_present = false;  // both files found by LocatePolicyFile
  std::string_view admin_ini;         // their full paths
  std::string_view website_ini;
};

// True to let the method proceed. False leaves the refusal in *error_reason. The steps, the
// first that decides ending the check:
// 1. policy files not both present: pass;
// 2. component not in Admin.ini [Settings] Installed: pass;
// 3. EnableSentrel unreadable: refuse with the read's message; its low 16 bits zero: pass;
// 4. component not in [Settings] Applied: pass;
// 5. no calling page: refuse with the request message;
// 6. no site owns the page (FindOwningSite): refuse with the component message;
// 7. component not in WebSite.ini [Security] of the site: refuse with the component message;
// 8. method list of the site's section for the component neither "All" nor holding the
//    method: refuse with the method message;
// 9. PathConfinement in the site's folder decides.
// `page_source` is asked only at step 5. When step 9 lets the method proceed, `confined_to`
// (when given) receives the site's folder: the method's paths were judged by their text and
// where they led at this moment, so everything it then opens, creates or moves must happen
// beneath that folder (platform::ConfinedFolder). It is left empty when nothing confines the
// method.
bool SentrelGate(const SentrelGateInputs& inputs, const PageSource& page_source,
                 std::string* error_reason, std::string* confined_to = nullptr);
// The same, with the calling page taken from RequestPath.
bool SentrelGate(const SentrelGateInputs& inputs, std::string* error_reason,
                 std::string* confined_to = nullptr);

}  // namespace quarnix::sentrel
