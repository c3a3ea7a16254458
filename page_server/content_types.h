// The Content-Type of a static file, from its extension (letters folded);
// "application/octet-stream" for any other.
#pragma once

#include <string_view>

namespace quarnix::page_server {

std::string_view ContentTypeOf(std::string_view file_name);

// Files a site holds but never sends as they are: page sources and server-side includes.
bool IsServerOnlyFile(std::string_view file_name);

}  // namespace quarnix::page_server
