/*
 * Tests LocatePolicyFile through InstallationFixture's registry. A written Admin.ini is found and
 * WebSite.ini is not. A wrong or removed InstallationPath yields the matching system error text.
 */
#include "sentrel/policy_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/errors/error_text.h"
#include "shared/testing/installation_fixture.h"

namespace quarnix::sentrel {
namespace {

using shared::testing::InstallationFixture;

using LocatePolicyFileTest = InstallationFixture;

TEST_F(LocatePolicyFileTest, FindsTheFileInTheInstallationFolderOnly) {
  const std::string admin = WriteInstallFile("Admin.ini", "");
  std::string result;
  EXPECT_TRUE(LocatePolicyFile(kAdminIni, &result));
  EXPECT_EQ(result, admin);

  SetInstallationPath(install_ + "/");  // a trailing "/" is not doubled
  EXPECT_TRUE(LocatePolicyFile(kAdminIni, &result));
  EXPECT_EQ(result, admin);

  EXPECT_FALSE(LocatePolicyFile(kWebSiteIni, &result));
  EXPECT_EQ(result, platform::ErrorText(2));

  // A folder that does not exist gives code 3's text, not the missing file's code 2.
  SetInstallationPath(install_ + "/missing");
  EXPECT_FALSE(LocatePolicyFile(kAdminIni, &result));
  EXPECT_EQ(result, platform::ErrorText(3));

  // A removed value gives the registry read's message, here code 2's text.
  RemoveValue(shared::kInstallationPath);
  EXPECT_FALSE(LocatePolicyFile(kAdminIni, &result));
  EXPECT_EQ(result, platform::ErrorText(2));
}

}  // namespace
}  // namespace quarnix::sentrel
