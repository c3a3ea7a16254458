// Where the end-to-end tests find the installed suite: the build's test installation, or the
// copy named by QUARNIX_TEST_INSTALL_DIR when the tests run as an unprivileged user from a
// copy that user can read (cmake/run_as_nobody.sh).
#pragma once

#include <string>
#include <string_view>

namespace quarnix::testing {

// The installation folder joined with `relative` ("bin/qelzip", "DLLs/QelZIP.so").
std::string InstalledPath(std::string_view relative);

}  // namespace quarnix::testing
