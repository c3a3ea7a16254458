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
#include <vector>

namespace quarnix::qelzip {

// What the lookup leaves in the ZIP object until the next lookup.
struct PolicyFiles {
  std::string admin_ini_path;    // full path of "Admin.ini", "" when not found
  std::string website_ini_path;  // full path of "WebSite.ini", "" when not found
  bool bypass = false;           // true when either file was missing at the last lookup
};

// The first half: replaces *files with the result of a fresh lookup.
void LookUpPolicyFiles(PolicyFiles* files);

// The inputs an operation hands to the gate. Inputs the operation's method does not have the
// gate examine are left empty: for "Zip" the target path, for "UnZip" and "Extract" the lists,
// for "List" and "Delete" everything but the archive path.
struct PermissionRequest {
  std::string_view component;     // "QelZIP"
  std::string_view method;        // "Zip", "UnZip", "List", "Extract" or "Delete"
  std::string_view archive_path;  // the trimmed ZipFile
  std::string_view target_path;   // TargetPath
  const std::vector<std::string>* files = nullptr;    // the files list (Zip only)
  const std::vector<std::string>* folders = nullptr;  // the folders list (Zip only)
};

// The second half: true to go on with the operation. False means refused; *error_reason then
// holds the gate's message. With files.bypass set it passes without reading anything.
bool DecidePermission(const PermissionRequest& request, const PolicyFiles& files,
                      std::string* error_reason);

}  // namespace quarnix::qelzip
