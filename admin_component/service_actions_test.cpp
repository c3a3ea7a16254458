/*
 * Tests the service work functions against a scratch supervisor that sets up service folders in a
 * temporary place. The settings test points the registry store at a fresh database through
 * QUARNIX_REGISTRY, then checks each default and each override. The fixture adds four services
 * with different run scripts, and its helpers send startup actions (5 and up) and status actions
 * to the matching work function. The same helpers fold each result into the word or the error
 * text. The cases cover every status action from each settled state, a request that must not be
 * sent, starts that never reach running, the start modes, and services that cannot be reached.
 */
#include "admin_component/service_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/errors/error_codes.h"
#include "platform/testing/scratch_supervisor.h"
#include "shared/registry_store.h"
#include "shared/system_helpers.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using namespace std::chrono_literals;

TEST(ServiceSettingsTest, RegistryValuesWithTheirDefaults) {
  quarnix::testing::TempFolder temp;
  // The variable is set before the first read so that ReadServiceSettings sees an empty database;
  // it is unset at the end of the test.
  setenv("QUARNIX_REGISTRY", temp.Join("registry.db").c_str(), 1);
  ServiceSettings settings = ReadServiceSettings();
  EXPECT_EQ(settings.definitions_folder, "/etc/sv");
  EXPECT_EQ(settings.supervised_folder, "/etc/service");
  // An empty registry gives every default.
  EXPECT_EQ(settings.wait_bound, 30s);

  using shared::RegistryStore;
  ASSERT_EQ(RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                       shared::kServiceDefinitionsFolder, "/srv/sv"), "");
  ASSERT_EQ(RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey,
                                       shared::kSupervisedServicesFolder, ""), "");
  ASSERT_EQ(RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey,
                                      shared::kServiceWaitSeconds, "5"), "");
  settings = ReadServiceSettings();
  EXPECT_EQ(settings.definitions_folder, "/srv/sv");
  EXPECT_EQ(settings.supervised_folder, "/etc/service");  // empty counts as missing
  EXPECT_EQ(settings.wait_bound, 5s);
  ASSERT_EQ(RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey,
                                      shared::kServiceWaitSeconds, "0"), "");
  // A stored 0 falls back to 30 s rather than giving a zero bound.
  EXPECT_EQ(ReadServiceSettings().wait_bound, 30s);
  unsetenv("QUARNIX_REGISTRY");
}

// Starts at once, ready two seconds later (its check says so).
constexpr std::string_view kSlowRun = "#!/bin/sh\nrm -f ready\nsleep 2\n: > ready\nexec sleep 100000\n";
// The check passes only once the run script has made the ready file, so until then the service is
// still start-pending.
constexpr std::string_view kSlowCheck = "#!/bin/sh\ntest -f ready\n";

class ServiceActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    supervisor_.AddService("QelSMTP", quarnix::testing::kRunsUntilStopped, true, true);
    supervisor_.AddService("brief", quarnix::testing::kExitsAtOnce, true, true);
    supervisor_.AddService("slow", kSlowRun, true, true);
    supervisor_.AddProgram("slow", "check", kSlowCheck);
    // Only "unlinked" is added with both flags false; below it reads as Disabled, while the other
    // services read as Manual.
    supervisor_.AddService("unlinked", quarnix::testing::kRunsUntilStopped, false, false);
    settings_.definitions_folder = supervisor_.definitions();
    settings_.supervised_folder = supervisor_.supervised();
    // 20 s is far longer than the slow service's two seconds, so only the test that lowers the
    // bound sees a timeout.
    settings_.wait_bound = 20s;
  }

  // Actions 5 to 7 are startup actions; lower numbers are status actions.
  std::string Set(std::string_view name, int action) {
    return action >= kServiceActionAutomatic ? SetServiceStartupWork(settings_, name, action)
                                             : SetServiceStatusWork(settings_, name, action);
  }
  std::string Status(std::string_view name) {
    std::string word;
    const std::string error = GetServiceStatusWork(settings_, name, &word);
    // Folds the error and the word into one text, so one expectation can compare against either.
    return error.empty() ? word : error;
  }
  std::string Startup(std::string_view name) {
    std::string word;
    const std::string error = GetServiceStartupWork(settings_, name, &word);
    return error.empty() ? word : error;
  }
  static std::string Text(int code) { return shared::SystemHelpers::ErrorText(code); }

  quarnix::testing::ScratchSupervisor supervisor_;
  ServiceSettings settings_;
};

TEST_F(ServiceActionsTest, EveryActionFromEveryState) {
  supervisor_.Start();
  struct Case {
    const char* from;  // "Stop", "Start" or "Pause", as GetServiceStatus words it
    int action;
    const char* to;
  };
  const Case cases[] = {
      {"Stop", kServiceActionStart, "Start"},     {"Stop", kServiceActionStop, "Stop"},
      {"Stop", kServiceActionPause, "Stop"},      {"Stop", kServiceActionContinue, "Stop"},
      {"Start", kServiceActionStart, "Start"},    {"Start", kServiceActionPause, "Pause"},
      {"Start", kServiceActionContinue, "Start"}, {"Start", kServiceActionStop, "Stop"},
      {"Pause", kServiceActionStart, "Pause"},    {"Pause", kServiceActionPause, "Pause"},
      {"Pause", kServiceActionContinue, "Start"}, {"Pause", kServiceActionStop, "Stop"},
  };
  // Each case first drives QelSMTP into its starting state using the members under test: Stop for
  // stopped, and Continue then Start for running, because Start alone does nothing on a paused
  // service and Continue does nothing on a stopped one; Pause is then added for paused.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " then action " + std::to_string(c.action));
    // Into the starting state by the same members.
    if (std::string(c.from) == "Stop") {
      ASSERT_EQ(Set("QelSMTP", kServiceActionStop), "");
    } else {  // running or paused
      ASSERT_EQ(Set("QelSMTP", kServiceActionContinue), "");
      ASSERT_EQ(Set("QelSMTP", kServiceActionStart), "");
      if (std::string(c.from) == "Pause") {
        ASSERT_EQ(Set("QelSMTP", kServiceActionPause), "");
      }
    }
    ASSERT_EQ(Status("QelSMTP"), c.from);
    // Every action succeeds, even one with nothing to do, and the state it ends in follows the
    // status table.
    EXPECT_EQ(Set("QelSMTP", c.action), "");
    EXPECT_EQ(Status("QelSMTP"), c.to);
  }
}

TEST_F(ServiceActionsTest, NothingToDoSendsNothing) {
  supervisor_.Start();
  // Had "pause" reached runsv, it would mark the stopped service paused.
  EXPECT_EQ(Set("QelSMTP", kServiceActionPause), "");
  // The supervisor's stat file still reads down, so no pause control reached the stopped service.
  EXPECT_EQ(supervisor_.ReadStat("QelSMTP"), "down\n");
}

TEST_F(ServiceActionsTest, StartsThatDoNotReachRunning) {
  supervisor_.Start();
  // brief exits at once, so it never reaches running, and the start fails with the rule's text.
  EXPECT_EQ(Set("brief", kServiceActionStart), "Unable to start service");
  // A failed start leaves it stopped, not restarted by runsv for ever.
  EXPECT_EQ(Status("brief"), "Stop");
  // Ready only after two seconds: a one-second bound gives up first.
  settings_.wait_bound = 1s;
  // With a 1 s bound the slow service is still start-pending when the wait ends.
  EXPECT_EQ(Set("slow", kServiceActionStart), "Unable to start service");
  EXPECT_EQ(Status("slow"), "Unable to get current status for service");
  // While it is pending, status reads and further actions both return the status text, and nothing
  // is sent.
  EXPECT_EQ(Set("slow", kServiceActionStop), "Unable to get current status for service");
  // Given time, it gets there.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls every 100 ms, for at most 20 s, until the check passes.
  while (Status("slow") != "Start" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(Status("slow"), "Start");
  EXPECT_EQ(Set("slow", kServiceActionStop), "");
}

TEST_F(ServiceActionsTest, StartModesAndTheirEffectOnStart) {
  supervisor_.Start();
  EXPECT_EQ(Startup("QelSMTP"), "Manual");
  EXPECT_EQ(Startup("unlinked"), "Disabled");
  // A disabled service refuses to start with the platform's service-disabled text.
  EXPECT_EQ(Set("unlinked", kServiceActionStart), Text(platform::kErrorServiceDisabled));

  EXPECT_EQ(Set("unlinked", kServiceActionManual), "");
  EXPECT_EQ(Startup("unlinked"), "Manual");
  EXPECT_EQ(Status("unlinked"), "Stop");
  EXPECT_EQ(Set("unlinked", kServiceActionStart), "");
  EXPECT_EQ(Status("unlinked"), "Start");

  EXPECT_EQ(Set("unlinked", kServiceActionAutomatic), "");
  EXPECT_EQ(Startup("unlinked"), "Automatic");
  EXPECT_EQ(Set("unlinked", kServiceActionDisabled), "");
  EXPECT_EQ(Startup("unlinked"), "Disabled");
  // After Disabled, the service that was started earlier reads as stopped.
  EXPECT_EQ(Status("unlinked"), "Stop");
  EXPECT_EQ(Set("unlinked", kServiceActionStart), Text(platform::kErrorServiceDisabled));
}

TEST_F(ServiceActionsTest, ServicesThatCannotBeReached) {
  // No supervisor runs: a manual service cannot be started, and says why.
  EXPECT_EQ(Set("QelSMTP", kServiceActionStart), Text(platform::kErrorServiceRequestTimeout));
  EXPECT_EQ(Status("missing"), Text(platform::kErrorServiceDoesNotExist));
  // A name that contains path parts is refused with the invalid-name text.
  EXPECT_EQ(Startup("../sv/QelSMTP"), Text(platform::kErrorInvalidName));
  EXPECT_EQ(Set("missing", kServiceActionStop), Text(platform::kErrorServiceDoesNotExist));
  // Pointing the supervised folder at a directory that does not exist makes the call fail with
  // file-not-found.
  settings_.supervised_folder = supervisor_.supervised() + "/gone";
  EXPECT_EQ(Status("QelSMTP"), Text(platform::kErrorFileNotFound));
  // Pins the wording of one error text, so the comparisons made through Text rest on known words.
  EXPECT_EQ(Text(platform::kErrorServiceDoesNotExist),
            "The specified service does not exist as an installed service.\r\n");
}

}  // namespace
}  // namespace quarnix::admin
