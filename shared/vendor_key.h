// Where the suite keeps its machine-wide settings: the vendor key, the names of its values, and
// the two keys of the operating system that the suite touches.
#pragma once

#include <string_view>

#include "shared/registry_store.h"

namespace quarnix::shared {

// The suite never uses another root for its own settings.
inline constexpr RegistryRoot kVendorRoot = HKEY_LOCAL_MACHINE;
// The key's full path with its root's name, for the reads that take one (ReadByPath).
inline constexpr std::string_view kVendorKeyPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix";
// The same key below kVendorRoot.
inline constexpr std::string_view kVendorKey = kVendorKeyPath.substr(kVendorKeyPath.find('\\') + 1);

// Values of the vendor key.
inline constexpr std::string_view kInstallationPath = "InstallationPath";    // REG_SZ
inline constexpr std::string_view kEnableSentrel = "EnableSentrel";          // REG_DWORD
inline constexpr std::string_view kLoginPassword = "LoginPassword";          // REG_BINARY
inline constexpr std::string_view kMailPath = "MailPath";                    // REG_SZ
inline constexpr std::string_view kMailRecycleBin = "MailRecycleBin";        // REG_SZ
inline constexpr std::string_view kMailLog = "MailLog";                      // REG_SZ
inline constexpr std::string_view kUserName = "UserName";                    // REG_BINARY
inline constexpr std::string_view kPassword = "Password";                    // REG_BINARY
inline constexpr std::string_view kMailFlag = "MailFlag";                    // REG_SZ
inline constexpr std::string_view kHostFlag = "HostFlag";                    // REG_SZ
inline constexpr std::string_view kHostLogging = "HostLogging";              // REG_DWORD
inline constexpr std::string_view kMailThreads = "MailThreads";              // REG_DWORD
inline constexpr std::string_view kMailTimer = "MailTimer";                  // REG_DWORD
inline constexpr std::string_view kMailRetries = "MailRetries";              // REG_DWORD
inline constexpr std::string_view kMailServersInfo = "MailServersInfo";      // REG_SZ
inline constexpr std::string_view kDnsServer = "DNSServer";                  // REG_SZ
inline constexpr std::string_view kDnsLookup = "DNSLookup";                  // REG_DWORD
inline constexpr std::string_view kFinallyDd = "FinallyDD";                  // REG_DWORD
inline constexpr std::string_view kDnsTimeout = "DNSTimeout";                // REG_DWORD
inline constexpr std::string_view kHostLoggingFields = "HostLoggingFields";  // REG_SZ
inline constexpr std::string_view kDeleteHostLog = "DeleteHostLog";          // REG_DWORD
inline constexpr std::string_view kDeleteHostLogDays = "DeleteHostLogDays";  // REG_DWORD
inline constexpr std::string_view kVirtualDirectory = "VirtualDirectory";    // REG_DWORD
inline constexpr std::string_view kAdmin = "Admin";                          // REG_SZ
inline constexpr std::string_view kExamples = "Examples";                    // REG_SZ
inline constexpr std::string_view kOxbrin = "Oxbrin";                        // REG_DWORD
inline constexpr std::string_view kPellmora = "Pellmora";                    // REG_DWORD
inline constexpr std::string_view kUpdateInformation = "UpdateInformation";  // REG_DWORD
inline constexpr std::string_view kNewInformation = "NewInformation";        // REG_DWORD

// Service control on runit: where services are defined and where the supervisor looks, and how
// long (seconds) an action or a start-mode change may wait for the service.
inline constexpr std::string_view kServiceDefinitionsFolder = "ServiceDefinitionsFolder";  // REG_SZ
inline constexpr std::string_view kSupervisedServicesFolder = "SupervisedServicesFolder";  // REG_SZ
inline constexpr std::string_view kServiceWaitSeconds = "ServiceWaitSeconds";              // REG_DWORD

// The update server asked at every login ("host" or "host:port"; none when missing or empty),
// the most bytes of its answer that are read, and the most notices of one answer that are filed.
inline constexpr std::string_view kUpdateServer = "UpdateServer";                // REG_SZ
inline constexpr std::string_view kUpdateResponseLimit = "UpdateResponseLimit";  // REG_DWORD
inline constexpr std::string_view kUpdateNoticeLimit = "UpdateNoticeLimit";      // REG_DWORD

// The system's uninstall entry, created by the installer and deleted at a complete uninstall.
inline constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quarnix";
// Its REG_SZ value kCommonPrograms holds the start-menu folder that holds "/Quarnix".
inline constexpr std::string_view kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr std::string_view kCommonPrograms = "Common Programs";

}  // namespace quarnix::shared
