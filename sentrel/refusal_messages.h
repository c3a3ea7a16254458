// The texts a gate leaves in ErrorReason when it refuses a call, word for word as scripts and
// hosting administrators have always seen them.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::sentrel {

// No site owns the calling page, or its site may not use the component.
std::string ComponentRefusal(std::string_view component);
// The site may not call the method.
std::string MethodRefusal(std::string_view method, std::string_view component);
// A path the method would touch lies outside the site's folder.
std::string PathRefusal(std::string_view method, std::string_view component,
                        std::string_view path);
// The calling page cannot be identified while the Sentrel applies; `error` is the system text.
std::string RequestRefusal(std::string_view error, std::string_view component,
                           std::string_view method);

// A path that climbs with "..".
inline constexpr std::string_view kInvalidPathMessage = "Invalid path specified";
// The caller of the administration component is not an administration page.
inline constexpr std::string_view kAdminPageRefusal =
    "Sorry, as you are not allowed to use Quarnix Sentrel component";

}  // namespace quarnix::sentrel
