// Windows file-search wildcard matching of one name against one last path component.
#pragma once

#include <string_view>

namespace quarnix::platform {

// True when `pattern` has a "*" or "?": a search then matches names instead of testing one.
bool HasWildcards(std::string_view pattern);

// Matches `name` by the rules of a Windows file search: "*" is any run of characters, "?" is
// one character or none at the end of the name or before its dot, a "." before a trailing
// wildcard also matches the end of a name without one ("*.*" matches every name), and ASCII
// letters compare without case as on a Windows file system.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace quarnix::platform
