// The work of the four service-control methods. Service control is built on its own; until it
// is part of this component, each of the four fails with kServiceControlUnavailable after the
// frame's gate and argument check.
#pragma once

#include <string>

#include "admin_component/box_state.h"

namespace quarnix::admin {

inline constexpr const char* kServiceControlUnavailable =
    "Service control is not available in this installation";

std::string SetServiceStatusWork(const BoxState& state);
std::string SetServiceStartupWork(const BoxState& state);
// The status word ("Start", "Stop", "Pause") into *word on success.
std::string GetServiceStatusWork(const BoxState& state, std::string* word);
// The start-mode word ("Automatic", "Manual", "Disabled") into *word on success.
std::string GetServiceStartupWork(const BoxState& state, std::string* word);

}  // namespace quarnix::admin
