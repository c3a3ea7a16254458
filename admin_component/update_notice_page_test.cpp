// End to end through the installed programs: the installation's Admin/index.asp, run by
// quarnix-asp, logs in with a wrong password; the update fetch that Login starts reaches a
// local update server, and quarnix-asp ends only once the notices are in Admin.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/http_recorder.h"
#include "platform/testing/installed_suite.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::admin {
namespace {

// Wraps text in single quotes so a path holding spaces reaches the shell as one word; the text
// itself must hold no single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Program(const char* name) {
  return Quoted(quarnix::testing::InstalledPath(std::string("bin/") + name));
}

class UpdateNoticePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every later path, and the InstallationPath value, is built from this absolute canonical form
    // of the temp folder.
    root_ = std::filesystem::canonical(folder_.path()).string();
    // Each command run later through std::system inherits this variable, so regsvr32, quarnix-reg
    // and quarnix-asp all use one registry inside the temp folder; TearDown removes it.
    setenv("QUARNIX_REGISTRY", (root_ + "/registry.db").c_str(), 1);
    std::filesystem::create_directories(root_ + "/Admin");
    for (const char* file : {"index.asp", "admin.inc"}) {
      std::filesystem::copy_file(quarnix::testing::InstalledPath("Admin/") + file,
                                 root_ + "/Admin/" + file);
    }
    // Registers the component library silently into that registry; a failure here stops SetUp.
    ASSERT_TRUE(Run(Program("regsvr32") + " -s " +
                  Quoted(quarnix::testing::InstalledPath("DLLs/QelQuarnixBox.so"))));
    AddValue("InstallationPath", "REG_SZ", root_);
    AddValue("UpdateServer", "REG_SZ", server_.server());
    // Both flags are set to 1, the case in which the fetch below files notices into Admin.ini.
    AddValue("UpdateInformation", "REG_DWORD", "1");
    AddValue("NewInformation", "REG_DWORD", "1");
  }
  void TearDown() override { unsetenv("QUARNIX_REGISTRY"); }

  // Whether the command exits 0; its output goes to "stdout" in the folder.
  bool Run(const std::string& command_line) {
    const std::string line = command_line + " >" + Quoted(root_ + "/stdout") + " 2>&1";
    return std::system(line.c_str()) == 0;
  }
  void AddValue(const char* name, const char* type, const std::string& data) {
    ASSERT_TRUE(Run(Program("quarnix-reg") + " add 'HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvorn\\Quarnix' --value " +
                    name + " --type " + type + " --data " + Quoted(data)));
  }

  quarnix::testing::TempFolder folder_;
  quarnix::testing::HttpRecorder server_;
  std::string root_;
};

TEST_F(UpdateNoticePageTest, AWrongPasswordStillFilesTheUpdateNotices) {
  folder_.WriteFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n[Versions]\r\nQelZIP=1.0\r\n");
  // The answer holds name=text pairs joined by "&AMP;": QelZIP, listed as installed, should land
  // in [Updates], and QelMX, not installed, in [NewComponents].
  server_.AnswerBody("QelZIP=QelZIP 1.1 is out&AMP;QelMX=try QelMX");
  // The test goes on only after quarnix-asp exits, so the reads below see what the fetch wrote.
  ASSERT_TRUE(Run(Program("quarnix-asp") + " " + Quoted(root_ + "/Admin/index.asp") +
                  " --form LoginPassword=wrong"));
  EXPECT_NE(folder_.ReadFile("stdout").find("Login failed: "), std::string::npos)
      << folder_.ReadFile("stdout");
  ASSERT_EQ(server_.requests().size(), 1u);
  // The query ends with the installed versions, QelZIP=1.0 from [Versions] and QelQuarnixBox=1.0.
  EXPECT_NE(server_.requests()[0].find("&QelZIP=1.0&QelQuarnixBox=1.0 HTTP/1.1\r\n"), std::string::npos)
      << server_.requests()[0];
  const std::string admin_ini = folder_.ReadFile("Admin.ini");
  EXPECT_NE(admin_ini.find("[Updates]\r\nQelZIP=QelZIP 1.1 is out\r\n"), std::string::npos) << admin_ini;
  EXPECT_NE(admin_ini.find("[NewComponents]\r\nQelMX=try QelMX\r\n"), std::string::npos) << admin_ini;
}

TEST_F(UpdateNoticePageTest, APageOutsideTheAdminFolderStartsNoFetch) {
  folder_.WriteFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n");
  std::filesystem::create_directories(root_ + "/sites/shop");
  // The same two files under another folder, so only the page's location differs from the first
  // test.
  for (const char* file : {"index.asp", "admin.inc"}) {
    std::filesystem::copy_file(root_ + "/Admin/" + file, root_ + "/sites/shop/" + file);
  }
  ASSERT_TRUE(Run(Program("quarnix-asp") + " " + Quoted(root_ + "/sites/shop/index.asp") +
                  " --form LoginPassword=wrong"));
  EXPECT_NE(folder_.ReadFile("stdout").find("Login failed: Sorry"), std::string::npos)
      << folder_.ReadFile("stdout");
  // The login still fails, but the local server receives no request at all.
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace quarnix::admin
