// The call frame every QuarnixBox method shares: status fields, kept arguments, the gate before
// the argument check, the check's messages in order, and empty results on failure.
#include "admin_component/quarnix_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "admin_component/testing/admin_fixture.h"
#include "platform/errors/error_codes.h"
#include "platform/testing/http_recorder.h"
#include "platform/testing/scratch_supervisor.h"
#include "shared/ini_store.h"
#include "shared/secret_cipher.h"
#include "shared/system_helpers.h"

namespace quarnix::admin {
namespace {

using automation::Variant;
using automation::VT_DISPATCH;

// The exact text the gate leaves in ErrorReason; comparing against it tells a call stopped at the
// gate apart from one that failed later, in its argument check or its work.
constexpr char kGateRefusal[] = "Sorry, as you are not allowed to use Quarnix Sentrel component";

class QuarnixBoxTest : public testing::AdminFixture {
 protected:
  // The password is taken by value because Encrypt rewrites it in place; the cipher bytes are then
  // stored as the binary login value under the vendor key. Both calls report success as an empty
  // text, and ASSERT_EQ ends the test at once if either fails.
  void StorePassword(std::string password) {
    ASSERT_EQ(shared::SecretCipher::Encrypt(shared::SecretProfile::AdminPasswordKey, &password), "");
    ASSERT_EQ(shared::RegistryStore::WriteBinary(shared::kVendorRoot, shared::kVendorKey,
                                                 shared::kLoginPassword, password),
              "");
  }
};

// One script call: the member's name, its arguments as Variants, and whether its result is an
// object, in which case a refused call must still hand back a VT_DISPATCH holding null.
struct MemberCall {
  const char* name;
  std::vector<Variant> args;
  bool object_result;
};

// Every method with arguments that would pass its own check.
std::vector<MemberCall> EveryMethod(const std::string& scratch) {
  // The list has one entry for each header method apart from the two status getters, 26 in all.
  // scratch is a real temporary file, so Insert and UniqueFileName have something they could
  // change, and s fills arguments whose content does not matter.
  const Variant s("x");
  return {
      {"Login", {s}, false},
      {"ChangePassword", {s, s}, false},
      {"GetRegVal", {"", "InstallationPath", "String"}, true},
      {"ReturnValues", {"Admin.ini", "Settings", "Installed"}, true},
      {"GetAllSectionKeys", {"Admin.ini", "Settings"}, true},
      {"SetRegVal", {"\\Sub", "Name", "String", s}, false},
      {"Write", {"Admin.ini", "Settings", "Key", s, std::int16_t{0}}, false},
      {"Insert", {scratch, s, "<", ">"}, false},
      {"ReturnValue", {"Admin.ini", "Settings", "Installed"}, true},
      {"CreateRegKey", {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"}, false},
      {"Delete", {"Admin.ini", "Settings", "Key"}, false},
      {"DeleteSection", {"Admin.ini", "Other"}, false},
      {"DeleteRegKey", {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"}, false},
      {"ReturnKey", {"Admin.ini", "Settings", "QelZIP"}, true},
      {"UniqueFileName", {scratch, std::int16_t{0}}, false},
      {"SetServiceStatus", {"QelSMTP", "Start"}, false},
      {"SetServiceStartup", {"QelSMTP", "Manual"}, false},
      {"GetServiceStatus", {"QelSMTP"}, true},
      {"GetServiceStartup", {"QelSMTP"}, true},
      {"ChangePasswordEx", {s}, false},
      {"GetRegValEx", {"", "InstallationPath", "String"}, true},
      {"SetRegValEx", {"\\Sub", "Name", "String", s}, false},
      {"GetSMTP", {"First"}, true},
      {"GetDNS", {}, true},
      {"VerifySMTP", {"127.0.0.1:1"}, false},
      {"VerifyDNS", {"127.0.0.1", std::int32_t{5}}, false},
  };
}

// ReturnValue succeeds, so IsError drops back to 0 while ErrorReason still holds the Login
// failure. A page must therefore read IsError, not ErrorReason, to learn how the last call went.
TEST_F(QuarnixBoxTest, StartsWithoutErrorAndReportsOneAndZero) {
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(ErrorReason(), "");
  Call("Login", {"wrong"});  // no password is stored
  EXPECT_EQ(IsError(), 1);
  const std::string missing = ErrorReason();
  EXPECT_FALSE(missing.empty());
  WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n");
  Call("ReturnValue", {"Admin.ini", "Settings", "Installed"});
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(ErrorReason(), missing);  // a success leaves the older reason
}

TEST_F(QuarnixBoxTest, RefusesEveryMethodOutsideTheAdminFolderWithEmptyResults) {
  WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n");
  const std::string scratch = temp_.WriteFile("scratch.txt", "<a>");
  StorePassword("x");
  UsePage(sites_ + "/shop/index.asp");  // the same page name, in a site's folder
  for (const MemberCall& call : EveryMethod(scratch)) {
    const Variant result = Call(call.name, call.args);
    EXPECT_EQ(IsError(), 1) << call.name;
    EXPECT_EQ(ErrorReason(), kGateRefusal) << call.name;
    if (call.object_result) {
      EXPECT_EQ(result.type(), VT_DISPATCH) << call.name;
      EXPECT_EQ(result.dispatch(), nullptr) << call.name;
    }
  }
  EXPECT_EQ(temp_.ReadFile("scratch.txt"), "<a>");
  EXPECT_FALSE(std::filesystem::exists(temp_.Join("scratch0.txt")));
  EXPECT_EQ(ReadBinaryValue(shared::kLoginPassword).size(), 1u);  // unchanged
}

// ACT_save.asp and dsp_sites.asp show that other names and mixed case inside install_/Admin also
// pass. Only the gate's text is ruled out, because many of these calls still fail later, for
// example Login with no stored password.
TEST_F(QuarnixBoxTest, AdmitsEveryMethodFromAnAdministrationPage) {
  WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n");
  const std::string scratch = temp_.WriteFile("scratch.txt", "<a>");
  for (const char* page : {"index.asp", "dsp_sites.asp", "ACT_save.asp"}) {
    UsePage(install_ + "/Admin/" + page);
    for (const MemberCall& call : EveryMethod(scratch)) {
      Call(call.name, call.args);
      EXPECT_NE(ErrorReason(), kGateRefusal) << page << " " << call.name;
    }
  }
}

// Each case breaks more than one rule, or breaks one rule ahead of a later failure, so the
// expected message shows which check runs first. GetRegVal with type "Text" and an empty entry
// reports the type. ReturnValues reports the empty key before the missing file. Whitespace-only
// section, key and value count as blank. The missing-file text is the system's, ending in "\r\n".
TEST_F(QuarnixBoxTest, ChecksArgumentsAfterTheGateInTheirOrder) {
  WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n");
  struct Case {
    const char* name;
    const char* method;
    std::vector<Variant> args;
    std::string message;
  };
  const Case cases[] = {
      {"unknown type before empty entry", "GetRegVal", {"", "", "Text"},
       "Valid registry types are String, DWORD and BINARY"},
      {"empty entry", "SetRegVal", {"", "", "DWORD", "1"},
       "Please specify registry entry(registry value to be accessed)"},
      {"empty key branch", "CreateRegKey", {""}, "Please specify registry branch"},
      {"empty key branch to delete", "DeleteRegKey", {""}, "Please specify registry branch"},
      {"blank section before blank key", "ReturnValue", {"Admin.ini", "  ", " "}, "Invalid section name"},
      {"blank key", "Delete", {"Admin.ini", "Settings", " \t"}, "Invalid key name"},
      {"blank value", "ReturnKey", {"Admin.ini", "Settings", " "}, "Invalid value name"},
      {"key before a missing file", "ReturnValues", {"Missing.ini", "Settings", ""}, "Invalid key name"},
      {"missing file", "GetAllSectionKeys", {"Missing.ini", "Settings"},
       "The system cannot find the file specified.\r\n"},
      {"empty service name", "GetServiceStatus", {""}, "Invalid service name"},
      {"null service name is empty", "GetServiceStartup", {Variant()}, "Invalid service name"},
      {"start-up word for the status", "SetServiceStatus", {"QelSMTP", "Manual"},
       "Invalid action to be performed on service"},
      {"empty action", "SetServiceStartup", {"QelSMTP", ""}, "Invalid action to be performed on service"},
      {"unknown server selector", "GetSMTP", {"Third"}, "Valid SMTP entries are First, Second and Others"},
  };
  // All cases run on one box, so kept fields carry over between them. The null service name keeps
  // the empty name from the case before it, and the check's message then replaces "Invalid value,
  // or property not set".
  for (const Case& c : cases) {
    Call(c.method, c.args);
    EXPECT_EQ(IsError(), 1) << c.name;
    EXPECT_EQ(ErrorReason(), c.message) << c.name;
  }
}

// The two registry strings point the component at the supervisor's definition and supervised
// folders instead of the real service manager. The steps show that action and start-up words
// ignore case. They also show that GetServiceStatus reports Continue as "Start", and that changing
// the start-up type leaves a stopped service stopped.
TEST_F(QuarnixBoxTest, ServiceMethodsControlASupervisedService) {
  quarnix::testing::ScratchSupervisor supervisor;
  supervisor.AddService("QelSMTP", quarnix::testing::kRunsUntilStopped, true, true);
  supervisor.Start();
  SetString(shared::kServiceDefinitionsFolder, supervisor.definitions());
  SetString(shared::kSupervisedServicesFolder, supervisor.supervised());
  struct Step {
    const char* method;
    std::vector<Variant> args;
    const char* status;  // GetServiceStatus's word afterwards
  };
  const Step steps[] = {
      {"SetServiceStatus", {"QelSMTP", "start"}, "Start"},
      {"SetServiceStatus", {"QelSMTP", "PAUSE"}, "Pause"},
      {"SetServiceStatus", {"QelSMTP", "Continue"}, "Start"},
      {"SetServiceStatus", {"QelSMTP", "Stop"}, "Stop"},
      {"SetServiceStartup", {"QelSMTP", "Disabled"}, "Stop"},
      {"SetServiceStartup", {"QelSMTP", "manual"}, "Stop"},
  };
  for (const Step& step : steps) {
    Call(step.method, step.args);
    EXPECT_EQ(IsError(), 0) << step.method << " " << ErrorReason();
    EXPECT_EQ(ValueOf(Call("GetServiceStatus", {"QelSMTP"})), step.status) << step.method;
  }
  EXPECT_EQ(ValueOf(Call("GetServiceStartup", {"QelSMTP"})), "Manual");

  // Once the start-up type is Disabled, starting fails with the platform's service-disabled text.
  // A name carrying a relative path finds no service, and its object result is null.
  Call("SetServiceStartup", {"QelSMTP", "Disabled"});
  Call("SetServiceStatus", {"QelSMTP", "Start"});
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(ErrorReason(), shared::SystemHelpers::ErrorText(platform::kErrorServiceDisabled));
  const Variant missing = Call("GetServiceStatus", {"../sv/QelSMTP"});
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(missing.dispatch(), nullptr);
}

// The answer holds two notices joined by "&AMP;", and only QelZIP is listed as installed. The
// refused Login fetches nothing, while the wrong password from the administration page still
// starts the fetch: exactly one request is recorded.
TEST_F(QuarnixBoxTest, LoginStartsTheUpdateFetchOnlyPastTheGate) {
  quarnix::testing::HttpRecorder server;
  server.AnswerBody("QelZIP=ZIP 1.1 is out&AMP;QelMX=a new component");
  WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n[Versions]\r\nQelZIP=1.0\r\n");
  SetString(shared::kUpdateServer, server.server());
  for (const std::string_view name : {shared::kUpdateInformation, shared::kNewInformation}) {
    ASSERT_EQ(shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, name, "1"), "");
  }
  StorePassword("secret");
  UsePage(sites_ + "/shop/index.asp");
  Call("Login", {"secret"});
  EXPECT_EQ(ErrorReason(), kGateRefusal);
  UsePage(admin_page_);
  Call("Login", {"wrong"});
  EXPECT_EQ(ErrorReason(), "Invalid login password");

  // The library stays in use until the worker has filed its notices.
  box_.Reset();
  // The 30-second deadline bounds the polling of DllCanUnloadNow every 20 ms, and the check after
  // the loop fails the test if the worker never let the library go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (testing::CallServerExport("DllCanUnloadNow") != automation::S_OK &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(testing::CallServerExport("DllCanUnloadNow"), automation::S_OK);
  EXPECT_EQ(server.requests().size(), 1u);
  const std::string admin_ini = install_ + "/Admin.ini";
  // The notice for installed QelZIP is filed under Updates, and the one for QelMX under
  // NewComponents, each without the "&AMP;" separator.
  EXPECT_EQ(shared::IniStore::GetSectionLines(admin_ini, "Updates"),
            shared::TextList{"QelZIP=ZIP 1.1 is out"});
  EXPECT_EQ(shared::IniStore::GetSectionLines(admin_ini, "NewComponents"),
            shared::TextList{"QelMX=a new component"});
}

TEST_F(QuarnixBoxTest, NullArgumentsKeepTheFieldsOfThePreviousCall) {
  WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP\r\n[Other]\r\nInstalled=None\r\n");
  ASSERT_EQ(shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, "Limit", "7"), "");

  // A null Type keeps the kind: String on a fresh object, DWORD after a DWORD call.
  EXPECT_EQ(ValueOf(Call("GetRegVal", {"", "InstallationPath", Variant()})), install_);
  // The null Type still leaves this reason, yet IsError is 0, because the read itself succeeded
  // and a success leaves ErrorReason as it is.
  EXPECT_EQ(ErrorReason(), "Invalid value, or property not set");
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(ValueOf(Call("GetRegVal", {"", "Limit", "dword"})), "7");
  // All three fields are kept: branch "", entry "Limit", and the DWORD kind from the call above,
  // so the same value 7 comes back.
  EXPECT_EQ(ValueOf(Call("GetRegVal", {Variant(), Variant(), Variant()})), "7");

  // A null section reuses the last one.
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"Admin.ini", "Other", "Installed"})), "None");
  // The null section reuses "Other" from the ReturnValue just before, so "Added" is written into
  // [Other], as the next read confirms.
  Call("Write", {"Admin.ini", Variant(), "Added", "yes", std::int16_t{0}});
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(ValueOf(Call("ReturnValue", {"Admin.ini", "Other", "Added"})), "yes");
  // FileName keeps the resolved full path, which names no file inside the installation.
  Call("ReturnValue", {Variant(), "Other", "Added"});
  EXPECT_EQ(IsError(), 1);
  // A kind made invalid stays invalid for a later call with an empty Type.
  Call("GetRegVal", {"", "Limit", "Number"});
  // "Number" made the kind invalid, and ParseValueKind returns the current kind for an empty word,
  // so the invalid kind stays.
  Call("GetRegVal", {"", "Limit", ""});
  EXPECT_EQ(ErrorReason(), "Valid registry types are String, DWORD and BINARY");
}

// From a site page, which the gate refuses, SetRegValEx still succeeds for the entry Password in
// any case when the value is exactly "BMTAOXOXNM". A lowercase value or another entry gets the
// gate's refusal.
TEST_F(QuarnixBoxTest, SetRegValExLeavesAPasswordFieldAloneEvenBeforeTheGate) {
  UsePage(sites_ + "/shop/act_save.asp");
  for (const char* entry : {"Password", "PASSWORD", "password"}) {
    Call("SetRegValEx", {"", entry, "BINARY", "BMTAOXOXNM"});
    EXPECT_EQ(IsError(), 0) << entry;
  }
  Call("SetRegValEx", {"", "Password", "BINARY", "bmtaoxoxnm"});
  EXPECT_EQ(ErrorReason(), kGateRefusal);
  Call("SetRegValEx", {"", "UserName", "BINARY", "BMTAOXOXNM"});
  EXPECT_EQ(ErrorReason(), kGateRefusal);
}

}  // namespace
}  // namespace quarnix::admin
