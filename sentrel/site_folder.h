// Whether a path belongs to a site's folder. Paths are case-sensitive here and folder
// boundaries count: the folder /srv/sites/shop owns /srv/sites/shop and /srv/sites/shop/a.zip
// but neither /srv/sites/SHOP/a.zip nor /srv/sites/shop2/a.zip. A folder written with
// trailing "/" is the same folder ("/" owns every absolute path).
#pragma once

#include <string_view>

namespace quarnix::sentrel {

bool IsAbsolutePath(std::string_view path);

// True when the text holds "/.." anywhere (an exact substring test, so "/..x" counts too): such
// a path is judged invalid rather than worked out.
bool ClimbsUp(std::string_view path);

// Exact text comparison at a folder boundary; nothing is resolved or normalised. Only absolute
// texts take part: a folder that is not absolute owns nothing, a path that is not absolute has
// no owner.
bool FolderOwns(std::string_view folder, std::string_view path);

}  // namespace quarnix::sentrel
