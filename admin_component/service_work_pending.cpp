/*
 * Each of the four service-control works returns kServiceControlUnavailable at once, ignoring the
 * box state and leaving any out-word untouched.
 */
#include "admin_component/service_work_pending.h"

namespace quarnix::admin {

std::string SetServiceStatusWork(const BoxState&) { return kServiceControlUnavailable; }

std::string SetServiceStartupWork(const BoxState&) { return kServiceControlUnavailable; }

std::string GetServiceStatusWork(const BoxState&, std::string*) { return kServiceControlUnavailable; }

std::string GetServiceStartupWork(const BoxState&, std::string*) { return kServiceControlUnavailable; }

}  // namespace quarnix::admin
