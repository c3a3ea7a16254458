// Where an absolute path really leads: the part of it that exists is followed through symbolic
// links (as the kernel would when the path is opened), the part that does not yet exist is
// appended to that as text.
//
// What it promises:
// - The result is absolute and clean: no "//", no "." or ".." component, no trailing "/"
//   (except "/" itself).
// - A symbolic link is followed even when its target does not exist (a dangling link names the
//   place a create through it would write to), and links inside link targets are followed too.
// - It never guesses: a relative path, a path holding a zero byte (the kernel would see only
//   the text before it), a link loop (more than 40 links) or a component that cannot be
//   examined for any reason other than its absence is a failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnix::platform {

// The resolved form of `absolute_path`, or nothing when it cannot be determined (see above).
// `followed_link`, when given, tells whether a symbolic link was followed on the way: when
// none was, every existing prefix of the path is its own resolved form too.
std::optional<std::string> ResolveExistingPrefix(std::string_view absolute_path,
                                                 bool* followed_link = nullptr);

}  // namespace quarnix::platform
