// runit's readiness convention (sv(8)): a service folder may hold a `check` program that exits
// 0 once the service is ready for work. Until then an up service is still starting.
#pragma once

#include <chrono>
#include <string>

namespace quarnix::platform {

// How long one check may take before it counts as "not ready" and is killed.
inline constexpr std::chrono::milliseconds kReadinessCheckBound{2000};

// True when `service_folder` has no `check`, or its `check`, run in that folder with no input
// and its output discarded, exits 0 within the bound.
bool ServiceReady(const std::string& service_folder);

}  // namespace quarnix::platform
