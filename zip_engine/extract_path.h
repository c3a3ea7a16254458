// Where an entry lands when it is extracted, and the folders on the way. An entry never
// reaches outside its target folder: ".." components and symbolic links below the target
// folder are refused.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/file/file.h"
#include "platform/file/file_attributes.h"
#include "zip_engine/file_header.h"

namespace quarnix::zip {

// The part of `name` below the target folder: with `keep_folders` the name without leading
// "/", otherwise its last component. False when the result has a ".." component or is empty
// (or, for a file, ends in a separator or ".").
bool MakeExtractPart(std::string_view name, bool keep_folders, bool directory, std::string& part);

// What one look at each existing path from `root` + "/" + the first component of `part` down
// to the whole of it found ("." and empty components aside). Looking stops at a symbolic link
// or at the first missing path: below a missing path nothing exists.
struct ExtractPathCheck {
  bool through_link = false;
  int folders = 0;  // components before the last one: the folders the path lies in
  int found = 0;    // how many of those were found, from the first on
  bool exists = false;  // the whole path was found
  platform::FileIdentity deepest;  // of the last of those folders found, when any was

  // The folder the path lies in is known to be there: it lies below `root` and was found.
  bool parent_found() const { return folders > 0 && found == folders; }
};
// Without `look_at_name`, the last component is left unseen (`exists` stays false).
ExtractPathCheck CheckExtractPath(const std::string& root, std::string_view part, bool look_at_name = true);

// One entry's header and where it lands, checked.
struct ExtractTarget {
  CZipEntryHeader entry;
  std::string root;  // the target folder, without trailing separators
  std::string full_path;
  ExtractPathCheck check;
};

// Creates `path` with every missing parent folder; false when one is a file or cannot be made.
bool CreateFolderPath(const std::string& path);

// Creates (or empties) the output file at `path`, first making its missing folders unless
// `parent_found`. A link at the file's own name is not followed; failures raise FileError.
platform::File CreateExtractedFile(const std::string& path, bool parent_found);

// Gives an extracted file its entry's last-write time, then its attributes; what failed first.
enum class ExtractStamp { kStamped, kTimeNotSet, kAttributesNotSet };
ExtractStamp StampExtractedFile(const std::string& path, std::time_t time, uint32_t attributes);

}  // namespace quarnix::zip
