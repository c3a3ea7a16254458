// The update-information fetch that every Login past the administration gate starts: a worker
// thread asks the update server which updates exist for the installed components (their
// versions from section Versions of Admin.ini go with the request) and which new components
// are offered, and files the answers in sections Updates and NewComponents of Admin.ini as the
// two registry switches allow. Every failure ends the worker quietly; nothing is reported.
// At most one worker runs at a time, however many logins come in, and one answer is filed with
// one write of Admin.ini.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "shared/ini_store.h"

namespace quarnix::admin {

inline constexpr std::string_view kUpdatePath = "/update/update123.cfm";
inline constexpr std::size_t kDefaultUpdateResponseLimit = 1 << 20;
// The most notices of one answer that are filed (setting UpdateNoticeLimit); the rest are
// dropped. The suite knows a dozen components: a longer answer is no update server's.
inline constexpr std::size_t kDefaultUpdateNoticeLimit = 100;

// "ip=" + address, "&" + each line of section Versions, then "&QelQuarnixBox=1.0".
std::string UpdateQuery(std::string_view address, const shared::TextList& version_lines);

// The server's answer, items separated by "&AMP;" in any letter case, each "name=notice": the
// notices filed into Admin.ini as UpdateInformation and NewInformation allow, the first
// UpdateNoticeLimit of them, in one write. Stops quietly when the answer holds "ERROR" in any
// letter case, when Admin.ini cannot be found or a switch cannot be read; an item that cannot
// be written ends the filing there.
void FileUpdateNotices(std::string_view response);

// The whole fetch on the calling thread, bounded by `time_limit` (the network time-out).
void RunUpdateFetch(std::chrono::milliseconds time_limit);

// Starts RunUpdateFetch on a thread of its own and returns at once; starts nothing while no
// update server is set or while a worker still runs (its answer is as fresh as another's
// would be). While a worker runs the component library stays locked, so that DllCanUnloadNow
// answers "not yet". Whether a worker was started.
bool StartUpdateFetch(std::chrono::milliseconds time_limit);

// Waits until no worker runs, for at most `bound`; whether none runs.
bool WaitForUpdateFetches(std::chrono::milliseconds bound);

}  // namespace quarnix::admin
