// The mail service's settings under the vendor key, as the mail-service pages read and write
// them. A read that fails counts as a missing value; writes are not reported (a page closes
// whether or not they succeeded).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnix::setup {

// Mail folders below a root, and below InstallationPath by default.
inline constexpr std::string_view kMailRootFolder = "/QelSMTP";
inline constexpr std::string_view kSpoolFolder = "/Spool";
inline constexpr std::string_view kRecycleBinFolder = "/RecycleBin";
inline constexpr std::string_view kDefaultRecycleBinFolder = "/QelSMTP/Recyclebin";
inline constexpr std::string_view kLogFolder = "/Log";

inline constexpr const char* kAllHostLogFields = "0,1,2,3,4,5,6,7,8,9";

bool ReadSettingText(std::string_view name, std::string* text);
// A REG_DWORD value's number (its decimal text's leading digits).
bool ReadSettingNumber(std::string_view name, std::uint32_t* number);
// UserName and Password: the binary value decrypted; "" when it cannot be read.
std::string ReadSecretSetting(std::string_view name);

void WriteSettingText(std::string_view name, std::string_view text);
void WriteSettingNumber(std::string_view name, std::uint32_t number);
// Stores the encryption of `plain`. A value the cipher refuses is never stored in the clear:
// the write is left out and the cipher's reason returned ("" when stored).
std::string WriteSecretSetting(std::string_view name, std::string_view plain);

// Ten letters, upper and lower case in turn, each from a fresh value of the C library's
// generator (seeded when the setup library loads).
std::string MakeChangeMarker();

// The writes of simple mode after the mail root page stored the three folders, in this order:
// MailFlag, HostFlag, UserName, Password, MailRetries, MailTimer, MailThreads, HostLogging,
// DNSLookup, DNSServer, FinallyDD, DNSTimeout, MailServersInfo, HostLoggingFields,
// DeleteHostLog, DeleteHostLogDays. They replace whatever was stored.
void WriteMailDefaults();

}  // namespace quarnix::setup
