// The operations on an existing archive: List, UnZip, Extract and Delete. Each opens the
// archive with its own engine instance and closes it before it returns; each returns "" on
// success and otherwise the message for the script.
#pragma once

#include <string>
#include <vector>

#include "zip_component/zip_settings.h"

namespace quarnix::qelzip {

// Describes every entry into *items, in reverse entry order (the last entry first).
std::string RunList(const ZipSettings& settings, std::vector<EntryDescription>* items);

// Extracts every entry into the target path (overwriting, or under a free name when the
// overwrite flag is 0) and describes it, in reverse entry order. An entry that cannot be
// extracted, for any reason, keeps an empty saved name and the operation goes on.
std::string RunUnZip(const ZipSettings& settings, std::vector<EntryDescription>* items);

// Extracts the entries the files list names (case-insensitively, blanks trimmed) into the
// target path with their folders. Stops with "Password required to extract given zip file" at
// the first encrypted entry that cannot be extracted.
std::string RunExtract(const ZipSettings& settings);

// Removes the entries the files list names; the archive is untouched when none is named.
std::string RunDelete(const ZipSettings& settings);

}  // namespace quarnix::qelzip
