// RequestPath: the physical path of the ASP page whose script is calling, taken from the
// request's server variable PATH_TRANSLATED through the object context of the calling thread.
#pragma once

#include <functional>
#include <string>

namespace quarnix::sentrel {

// True and the page's path (the empty text when the variable is empty); false and the system
// error text of the last error when there is no object context or request (a program running
// outside any page).
bool RequestPath(std::string* path_or_message);

// Where a gate takes the calling page from: RequestPath, or a stand-in where no web server is.
using PageSource = std::function<bool(std::string* path_or_message)>;

}  // namespace quarnix::sentrel
