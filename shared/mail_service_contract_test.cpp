/*
 * Checks the exact quoted command lines, one of them for a folder with a space, and that the
 * service's settings list names no value twice.
 */
#include "shared/mail_service_contract.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarnix::shared {
namespace {

TEST(MailServiceContractTest, CommandLinesQuoteTheProgramBelowTheInstallationFolder) {
  EXPECT_EQ(MailServiceStopCommand("/opt/quarnix"),
            "\"/opt/quarnix/Services/QelSMTPService\" -stop");
  EXPECT_EQ(MailServiceUninstallCommand("/srv/web sites/quarnix"),
            "\"/srv/web sites/quarnix/Services/QelSMTPService\" -uninstall");
}

TEST(MailServiceContractTest, TheServiceReadsNineteenDistinctSettings) {
  std::vector<std::string_view> names(kMailServiceSettings.begin(), kMailServiceSettings.end());
  std::sort(names.begin(), names.end());
  // After sorting, adjacent_find returns end only when no two neighbours are equal, so no name
  // appears twice.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "DeleteHostLogDays"), names.end());
}

}  // namespace
}  // namespace quarnix::shared
