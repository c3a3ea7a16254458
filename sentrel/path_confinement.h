// PathConfinement: every file and folder path a method will touch must lead into the calling
// site's folder. The decision is on where a path really leads, not on how it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnix::sentrel {

// The paths a method may touch. Which of them are examined depends on the method:
// "Zip": the archive, then every file, then every folder; "UnZip" and "Extract": the archive,
// then the target; any other method: the archive alone.
struct MethodPaths {
  std::string_view archive_path;
  std::string_view target_path;
  const std::vector<std::string>* files = nullptr;
  const std::vector<std::string>* folders = nullptr;
};

// "" when every examined path passes; otherwise the refusal for the first path that fails,
// the later ones not examined. A path passes when
// 1. it is absolute (otherwise the path message naming it);
// 2. it does not hold "/.." (otherwise "Invalid path specified");
// 3. resolved through symbolic links (ResolveExistingPrefix), it lies in the site folder,
//    resolved the same way, at a folder boundary (otherwise the path message naming it as the
//    script gave it).
// The judgement holds for the moment it is made: the caller opens what passed beneath the site
// folder (SentrelGate's `confined_to`), where a link swapped in later cannot lead out.
std::string PathConfinement(std::string_view site_folder, std::string_view component,
                            std::string_view method, const MethodPaths& paths);

}  // namespace quarnix::sentrel
