// A site's two names for its files: physical paths, and virtual paths as a URL names them
// ("/shop/list.asp", from the site's root folder). Pure text: nothing is looked up on disk,
// "." and ".." are resolved as names, and a path never leaves the root through "..".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnix::script_host {

// `path` made absolute from the current folder, with "." , ".." and repeated "/" resolved.
std::string NormalPhysicalPath(std::string_view path);

// The physical path of `path` (either separator): from `root` when it starts with "/" or "\",
// else from the physical folder `current`. Nothing when the result would leave `root`.
std::optional<std::string> MapVirtualPath(std::string_view root, std::string_view current,
                                          std::string_view path);

// "/" + the path of `physical` below `root` ("/" for the root itself).
std::string VirtualPathOf(std::string_view root, std::string_view physical);

}  // namespace quarnix::script_host
