// The update-information fetch that every Login past the administration gate starts: a worker
// thread asks the update server which updates exist for the installed components (their
// versions from section Versions of Admin.ini go with the request) and which new components
// are offered, and files the answers in sections Updates and NewComponents of Admin.ini as the
// two registry switches allow. Every failure ends the worker quietly; nothing is reported.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "shared/ini_store.h"

namespace quarnix::admin {

inline constexpr std::string_view kUpdatePath = "/update/update123.cfm";
inline constexpr std::size_t kDefaultUpdateResponseLimit = 1 << 20;

// "ip=" + address, "&" + each line of section Versions, then "&QelQuarnixBox=1.0".
std::string UpdateQuery(std::string_view address, const shared::TextList& version_lines);

// The server's answer, items separated by "&AMP;" in any letter case, each "name=notice": the
// notices filed into Admin.ini as UpdateInformation and NewInformation allow. Stops quietly
// when the answer holds "ERROR" in any letter case, when Admin.ini cannot be found, when a
// switch cannot be read, and at the first write that fails.
void FileUpdateNotices(std::string_view response);

// The whole fetch on the calling thread, bounded by `time_limit` (the network time-out).
void RunUpdateFetch(std::chrono::milliseconds time_limit);

// Starts RunUpdateFetch on a thread of its own and returns at once; starts nothing while no
// update server is set. While a worker runs the component library stays locked, so that
// DllCanUnloadNow answers "not yet".
void StartUpdateFetch(std::chrono::milliseconds time_limit);

// Waits until no worker runs, for at most `bound`; whether none runs.
bool WaitForUpdateFetches(std::chrono::milliseconds bound);

}  // namespace quarnix::admin
