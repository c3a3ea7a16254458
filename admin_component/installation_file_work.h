// The two methods that write any file the administration page names by its full path: Insert
// replaces the text between two markers; UniqueFileName finds a free name and creates the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnix::admin {

// Between the first `start` and the first `end` after it, the text becomes `source` and a line
// break; both markers stay. Without both markers the file is left alone and the call succeeds.
std::string InsertWork(std::string_view target_file, std::string_view source,
                       std::string_view start, std::string_view end);

// `file_name` when no file is there, else the first free folder/base + n + "." + extension
// (n = 0, 1, ...; the name cut at its first "."), created empty or, with `copy` nonzero, with
// the old file's text. *unique_name receives it on success.
std::string UniqueFileNameWork(std::string_view file_name, std::int16_t copy,
                               std::string* unique_name);

}  // namespace quarnix::admin
