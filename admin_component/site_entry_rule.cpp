/*
 * Judges writes and section deletions aimed at WebSite.ini before they reach WriteChecked. Any
 * other file passes with an empty answer. A section and key that both name Path or Security are
 * refused, and a non-empty value in section Path must be an existing folder given as an absolute
 * path in normal form. Every refusal comes back as message text, and an empty string lets the
 * caller go on.
 */
#include "admin_component/site_entry_rule.h"

#include "platform/path/path.h"
#include "platform/text/text.h"
#include "sentrel/policy_file.h"
#include "shared/system_helpers.h"

namespace quarnix::admin {
namespace {

bool IsWebSiteIni(std::string_view file) {
  // Only the last path component is compared, so a WebSite.ini in any folder is judged, and the
  // comparison is exact rather than letter-case free.
  return platform::LastComponent(file) == sentrel::kWebSiteIni;
}

std::string FolderMessage(std::string_view key, std::string_view reason) {
  std::string message = "Path for the Quarnix Sentrel ";
  message.append(key).append(reason).append(", please supply a different path");
  return message;
}

}  // namespace

bool IsReservedSiteName(std::string_view name) {
  const std::string_view trimmed = platform::TrimView(name);
  return platform::EqualsNoCase(trimmed, "Path") || platform::EqualsNoCase(trimmed, "Security");
}

std::string CheckSiteWrite(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value) {
  if (!IsWebSiteIni(file)) return "";
  // Both names must be reserved: key Security in section Foo passes, and so does key Foo in
  // section Path.
  if (IsReservedSiteName(section) && IsReservedSiteName(key)) {
    return "Quarnix Sentrel with name " + std::string(key) +
           " is reserved by WebSite.ini, please supply another name";
  }
  const std::string_view folder = platform::TrimView(value);
  // An empty value deletes the entry; WriteChecked has its own rule for that.
  if (!platform::EqualsNoCase(section, "Path") || folder.empty()) return "";
  // Trailing slashes are dropped only for the form check, so "/srv/site/" passes as "/srv/site",
  // while the existence check takes the trimmed value as it stands.
  if (!platform::IsNormalAbsolutePath(platform::WithoutTrailingSlashes(folder))) {
    return FolderMessage(key, " must be an absolute folder path without \".\" or \"..\" parts");
  }
  if (!shared::SystemHelpers::FolderExists(folder)) {
    return FolderMessage(key, " names no existing folder");
  }
  return "";
}

std::string CheckSiteSectionDelete(std::string_view file, std::string_view section) {
  if (!IsWebSiteIni(file) || !IsReservedSiteName(section)) return "";
  return "Section " + std::string(section) +
         " of WebSite.ini holds every Quarnix Sentrel's entry and is not removed";
}

}  // namespace quarnix::admin
