// Where an entry lands when it is extracted, and the folders on the way. An entry never
// reaches outside its target folder: ".." components and symbolic links below the target
// folder are refused.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::zip {

// The part of `name` below the target folder: with `keep_folders` the name without leading
// "/", otherwise its last component. False when the result has a ".." component or is empty
// (or, for a file, ends in a separator or ".").
bool MakeExtractPart(std::string_view name, bool keep_folders, bool directory, std::string& part);

// What one look at each existing path from `root` + "/" + the first component of `part` down
// to the whole of it found: a symbolic link on the way, or else whether the folder `part` lies
// in is known to be there (it lies below `root` and was found, so it needs no creating).
enum class ExtractPathCheck { kThroughLink, kParentFound, kParentUnknown };
ExtractPathCheck CheckExtractPath(const std::string& root, std::string_view part);

// Creates `path` with every missing parent folder; false when one is a file or cannot be made.
bool CreateFolderPath(const std::string& path);

}  // namespace quarnix::zip
