// WNetAddConnection2A: connecting to a network share is not available on this platform.
#pragma once

#include <string_view>

namespace quarnix::platform {

// Always kErrorNotSupported; the suite's callers never examine the outcome.
int AddNetworkConnection(std::string_view remote_name, std::string_view user_name,
                         std::string_view password);

}  // namespace quarnix::platform
