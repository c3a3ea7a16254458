// The Zip operation: writes the archive named by ZipFile from the files and folders lists.
#pragma once

#include <string>

#include "zip_component/zip_settings.h"

namespace quarnix::qelzip {

// Creates the archive (create-new on, or no archive there yet) or appends to it, adds every
// listed file, then every listed folder as a tree. "" on success; otherwise the message for
// the script, naming the archive. A created archive appears complete or not at all (an archive
// it replaces stays as it was until then); an engine error while appending closes the archive
// so that the entries complete by then stay readable.
std::string RunZip(const ZipSettings& settings);

}  // namespace quarnix::qelzip
