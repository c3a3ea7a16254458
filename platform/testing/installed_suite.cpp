/*
 * Builds a path inside the installed suite. The folder is the one named by
 * QUARNIX_TEST_INSTALL_DIR when that variable is set and not empty, and the build-time default
 * otherwise.
 */
#include "platform/testing/installed_suite.h"

#include <cstdlib>

namespace quarnix::testing {

std::string InstalledPath(std::string_view relative) {
  const char* copy = std::getenv("QUARNIX_TEST_INSTALL_DIR");
  const std::string folder = copy != nullptr && *copy != '\0' ? copy : QUARNIX_TEST_INSTALL_DIR;
  return folder + "/" + std::string(relative);
}

}  // namespace quarnix::testing
