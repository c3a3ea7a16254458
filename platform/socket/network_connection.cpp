/*
 * Stub that ignores share, user and password and reports the operation unsupported.
 */
#include "platform/socket/network_connection.h"

#include "platform/errors/error_codes.h"

namespace quarnix::platform {

int AddNetworkConnection(std::string_view, std::string_view, std::string_view) {
  return kErrorNotSupported;
}

}  // namespace quarnix::platform
