// The Sentrel's place in every ZIP operation, in two halves:
// - LookUpPolicyFiles runs at the end of PrepareCall, once the trimmed ZipFile is known to be
//   non-empty: it finds "Admin.ini" and "WebSite.ini" in the installation folder and sets the
//   bypass flag when either is missing (a missing file is not an error).
// - DecidePermission runs after CheckArguments passed and before the archive is touched: it
//   asks SentrelGate whether the calling page may run the operation on these paths. On refusal
//   the gate's message is left in *error_reason and the operation must end without working.
// Nothing is kept between calls: the lookup runs at every operation.
#pragma once

#include <string>
#include <string_view>

#include "sentrel/path_confinement.h"

namespace quarnix::qelzip {

// What the lookup leaves in the ZIP object until the next lookup.
struct PolicyFiles {
  std::string admin_ini_path;    // full path of "Admin.ini", "" when not found
  std::string website_ini_path;  // full path of "WebSite.ini", "" when not found
  bool bypass = false;           // true when either file was missing at the last lookup
};

// The first half: replaces *files with the result of a fresh lookup.
void LookUpPolicyFiles(PolicyFiles* files);

// The inputs an operation hands to the gate: every path the call holds. Which of them are
// examined for the method is the Sentrel's rule (sentrel::MethodPaths).
struct PermissionRequest {
  std::string_view component;  // "QelZIP"
  std::string_view method;     // "Zip", "UnZip", "List", "Extract" or "Delete"
  sentrel::MethodPaths paths;  // the trimmed ZipFile, TargetPath, the files and folders lists
};

// The second half: true to go on with the operation. False means refused; *error_reason then
// holds the gate's message. With files.bypass set it passes without reading anything.
// `confined_to` receives the site folder the operation must work beneath, or "" when the
// Sentrel does not confine it (see SentrelGate).
bool DecidePermission(const PermissionRequest& request, const PolicyFiles& files,
                      std::string* error_reason, std::string* confined_to);

}  // namespace quarnix::qelzip
