/*
 * Confines the paths a method will touch to the calling site's folder. PathConfinement resolves
 * the site folder once and picks the paths to examine from the method name. It hands each path to
 * ConfineOne, stopping at the first refusal. ConfineOne refuses a relative path, then a climbing
 * one, then one whose resolved form lies outside the resolved folder.
 */
#include "sentrel/path_confinement.h"

#include <optional>

#include "platform/path/path.h"
#include "platform/path_resolution/path_resolution.h"
#include "platform/text/text.h"
#include "sentrel/refusal_messages.h"
#include "sentrel/site_folder.h"

namespace quarnix::sentrel {
namespace {

// Checks one path against the resolved site folder (nullopt when the folder itself could not
// be resolved, which leaves no path inside it).
std::string ConfineOne(const std::optional<std::string>& resolved_folder,
                       std::string_view component, std::string_view method,
                       std::string_view path) {
  if (!IsAbsolutePath(path)) return PathRefusal(method, component, path);
  // Checked after absoluteness, so a relative "../x" gets the path message rather than "Invalid
  // path specified".
  if (ClimbsUp(path)) return std::string(kInvalidPathMessage);
  std::optional<std::string> resolved = platform::ResolveExistingPrefix(path);
  if (!resolved_folder || !resolved || !platform::PathLiesInside(*resolved, *resolved_folder)) {
    return PathRefusal(method, component, path);
  }
  return "";
}

}  // namespace

std::string PathConfinement(std::string_view site_folder, std::string_view component,
                            std::string_view method, const MethodPaths& paths) {
  // A relative site folder is not resolved at all; the resulting nullopt refuses every path.
  const std::optional<std::string> resolved_folder =
      IsAbsolutePath(site_folder) ? platform::ResolveExistingPrefix(site_folder) : std::nullopt;
  std::vector<std::string_view> examined = {paths.archive_path};
  // Method names are compared without regard to case, so "zip" examines the same paths as "Zip".
  if (platform::EqualsNoCase(method, "Zip")) {
    if (paths.files) examined.insert(examined.end(), paths.files->begin(), paths.files->end());
    if (paths.folders) {
      examined.insert(examined.end(), paths.folders->begin(), paths.folders->end());
    }
  } else if (platform::EqualsNoCase(method, "UnZip") || platform::EqualsNoCase(method, "Extract")) {
    examined.push_back(paths.target_path);
  }
  for (std::string_view path : examined) {
    std::string refusal = ConfineOne(resolved_folder, component, method, path);
    if (!refusal.empty()) return refusal;
  }
  return "";
}

}  // namespace quarnix::sentrel
