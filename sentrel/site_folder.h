// The text checks the Sentrel makes of a path before it looks where the path leads. Whether a
// path belongs to a site's folder is the platform's one rule (platform::PathLiesInside).
#pragma once

#include <string_view>

namespace quarnix::sentrel {

bool IsAbsolutePath(std::string_view path);

// True when the text holds "/.." anywhere (an exact substring test, so "/..x" counts too): such
// a path is judged invalid rather than worked out.
bool ClimbsUp(std::string_view path);

}  // namespace quarnix::sentrel
