// What the suite fixes about the QelSMTP mail service, which it configures, stops and removes
// but does not contain.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "shared/vendor_key.h"

namespace quarnix::shared {

// Program files below the installation folder; programs carry no extension on this platform.
inline constexpr std::string_view kMailServiceProgram = "/Services/QelSMTPService";
inline constexpr std::string_view kMailService32Program = "/Services/QelSMTP32";

inline constexpr std::string_view kMailServiceStopSwitch = " -stop";
inline constexpr std::string_view kMailServiceUninstallSwitch = " -uninstall";

// The uninstaller's two command lines, run in this order. `installation_folder` is taken as it
// stands, without a trailing "/". The program path is quoted so that a folder with spaces stays
// one argument when the line is split, and no shorter path can be started in its place.
std::string MailServiceStopCommand(std::string_view installation_folder);
std::string MailServiceUninstallCommand(std::string_view installation_folder);

// The vendor-key values the service reads its configuration from.
inline constexpr std::array<std::string_view, 19> kMailServiceSettings = {
    kMailPath,        kMailRecycleBin,    kMailLog,       kUserName,          kPassword,
    kMailFlag,        kHostFlag,          kMailRetries,   kMailTimer,         kMailThreads,
    kHostLogging,     kDnsLookup,         kDnsServer,     kFinallyDd,         kDnsTimeout,
    kMailServersInfo, kHostLoggingFields, kDeleteHostLog, kDeleteHostLogDays,
};

}  // namespace quarnix::shared
