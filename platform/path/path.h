// Path texts split and joined the one way the whole suite uses. Pure text: nothing is looked
// up on disk, "." and ".." are ordinary names, and repeated "/" inside a path are left alone.
//
// The rule for the root folder: "/" is the root and keeps its slash. Removing trailing slashes
// never turns it into "" (WithoutTrailingSlashes("///") is "/"); it has no parent and no name
// (ParentFolder("/") and LastComponent("/") are ""); joining onto it gives "/name". An empty
// folder means "no folder": a bare name has parent "", and JoinPath("", name) is `name`.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// `path` without its trailing "/" characters; a path of slashes only becomes "/".
std::string_view WithoutTrailingSlashes(std::string_view path);

// The folder holding the path's last component, itself without trailing slashes:
// "/a/b/" gives "/a", "/a" gives "/", "a" gives "".
std::string_view ParentFolder(std::string_view path);

// The path's last component, trailing slashes ignored: "/a/b/" gives "b".
std::string_view LastComponent(std::string_view path);

// `folder` + "/" + `name`, with the folder's trailing slashes dropped first; `name` as given.
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether `path` is absolute and in normal form already: no empty, "." or ".." component and
// no trailing slash ("/" itself is normal).
bool IsNormalAbsolutePath(std::string_view path);

// The one rule for whether a path lies in a folder, judged on the texts alone: exact text
// (letter case counts), at a folder boundary, the folder's trailing "/" ignored ("/" holds every
// absolute path). Only absolute texts take part: a folder that is not absolute holds nothing, a
// path that is not absolute lies nowhere. Nothing is resolved: callers that open what they
// judged open it beneath the folder (ConfinedFolder), so that links cannot lead out of it.
bool PathLiesInside(std::string_view path, std::string_view folder);

}  // namespace quarnix::platform
