// AdminPageGate: only the administration pages themselves may use the administration
// component, so that no hosted site can edit the policy that confines it. A page passes when
// it lies directly in the installation's Admin folder (InstallationPath followed by "/Admin",
// compared exactly) and is named "index.asp" or begins with "dsp_" or "act_" (names without
// regard to letter case, at least 5 characters).
#pragma once

#include <string>

#include "sentrel/request_path.h"

namespace quarnix::sentrel {

// True to let the call proceed; false leaves the refusal in *error_reason: the request's own
// message when there is no calling page, the InstallationPath read's message when that fails,
// "Sorry, as you are not allowed to use Quarnix Sentrel component" otherwise.
bool AdminPageGate(const PageSource& page_source, std::string* error_reason);
// The same, with the calling page taken from RequestPath.
bool AdminPageGate(std::string* error_reason);

}  // namespace quarnix::sentrel
