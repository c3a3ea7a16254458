/*
 * Exercises ServiceManager and ServiceHandle against a ScratchSupervisor: SetUp writes the service
 * definitions, and each test that needs runsv calls supervisor_.Start() first, while
 * WithoutASupervisorNothingIsPretended never does. StateOf, StartTypeOf and AwaitState open a
 * fresh manager and handle for every query, so what they read carries no remembered request,
 * unlike a handle kept across Start or Control calls. StateAfter polls one such kept handle at its
 * own wait hint, and AwaitState polls fresh handles every 50 ms. Both waits end after 30 seconds,
 * so a supervisor that never acts fails a test instead of hanging it.
 */
#include "platform/service_control/service_control.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/errors/error_codes.h"
#include "platform/testing/scratch_supervisor.h"

namespace quarnix::platform {
namespace {

using namespace std::chrono_literals;
using testing::ScratchSupervisor;

// Starts at once but is ready for work only two seconds later (its `check` says so).
constexpr std::string_view kSlowRun =
    "#!/bin/sh\nrm -f ready\nsleep 2\n: > ready\nexec sleep 100000\n";
// Exits 0 only once run has made `ready`; run removes any old `ready` first, so "slow" stays
// start-pending for about two seconds after each start.
constexpr std::string_view kSlowCheck = "#!/bin/sh\ntest -f ready\n";

class ServiceControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start types expected later show what the last two arguments give: steady (true, true)
    // reads as demand start, running (true, false) as automatic, and unlinked (false, false) as
    // disabled.
    supervisor_.AddService("steady", testing::kRunsUntilStopped, true, true);
    supervisor_.AddService("running", testing::kRunsUntilStopped, true, false);
    supervisor_.AddService("brief", testing::kExitsAtOnce, true, true);
    supervisor_.AddService("slow", kSlowRun, true, true);
    supervisor_.AddProgram("slow", "check", kSlowCheck);
    supervisor_.AddService("unlinked", testing::kRunsUntilStopped, false, false);
    // A definitions folder without a run program, which must open as ERROR_SERVICE_DOES_NOT_EXIST.
    std::filesystem::create_directory(supervisor_.definitions() + "/plain");
  }

  // EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning void;
  // a failed Open is reported and the test goes on.
  ServiceManager Manager(std::chrono::milliseconds bound = 20s) {
    ServiceManager manager;
    EXPECT_EQ(manager.Open(supervisor_.definitions(), supervisor_.supervised(), bound), kErrorSuccess);
    return manager;
  }
  ServiceHandle Open(std::string_view name, std::chrono::milliseconds bound = 20s) {
    ServiceHandle handle;
    // The manager is a temporary; the handle keeps its own copies of the two paths and the bound,
    // so it stays usable afterwards.
    EXPECT_EQ(handle.Open(Manager(bound), name), kErrorSuccess) << name;
    return handle;
  }
  int StateOf(std::string_view name) {
    ServiceStatus status;
    // A fresh handle has sent no request, so this state comes from runsv's status alone.
    EXPECT_EQ(Open(name).QueryStatus(&status), kErrorSuccess);
    return status.current_state;
  }
  int StartTypeOf(std::string_view name) {
    int start_type = 0;
    EXPECT_EQ(Open(name).QueryStartType(&start_type), kErrorSuccess);
    return start_type;
  }
  // The state the handle settles in once it leaves `pending` (bounded, as every wait here).
  static int StateAfter(ServiceHandle& handle, int pending) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    ServiceStatus status;
    do {
      EXPECT_EQ(handle.QueryStatus(&status), kErrorSuccess);
      // Returns the first state other than `pending`; for "brief" after Start that is
      // SERVICE_STOPPED, not SERVICE_RUNNING.
      if (status.current_state != pending) return status.current_state;
      // A wait hint of 0 makes this loop poll without pause, still ended by the deadline.
      std::this_thread::sleep_for(std::chrono::milliseconds(status.wait_hint_milliseconds));
    } while (std::chrono::steady_clock::now() < deadline);
    return status.current_state;
  }
  // Waits until a fresh handle reports `state`; the state then.
  int AwaitState(std::string_view name, int state) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int now = StateOf(name);
    while (now != state && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      now = StateOf(name);
    }
    return now;
  }

  ScratchSupervisor supervisor_;
};

TEST_F(ServiceControlTest, NamesNeverLeaveTheTwoFolders) {
  std::filesystem::create_directories(supervisor_.definitions() + "/../elsewhere");
  // "../elsewhere" really holds a run program, so its expected code can only come from the name
  // check and never from a missing run.
  supervisor_.AddService("../elsewhere", testing::kRunsUntilStopped, false, false);
  struct Case {
    std::string name;
    int code;
  };
  // "a..b" and a 256-byte name pass the name check and fail only for want of run; one byte more,
  // 257, is already an invalid name.
  const Case cases[] = {
      {"", kErrorInvalidName},
      {".", kErrorInvalidName},
      {"..", kErrorInvalidName},
      {"../elsewhere", kErrorInvalidName},
      {"../sv/steady", kErrorInvalidName},
      {"steady/../running", kErrorInvalidName},
      {"/etc", kErrorInvalidName},
      {".hidden", kErrorInvalidName},
      {std::string("ste\0ady", 7), kErrorInvalidName},
      {std::string(257, 'a'), kErrorInvalidName},
      {std::string(256, 'a'), kErrorServiceDoesNotExist},
      {"plain", kErrorServiceDoesNotExist},  // a folder without run
      {"missing", kErrorServiceDoesNotExist},
      {"a..b", kErrorServiceDoesNotExist},
      {"steady", kErrorSuccess},
  };
  const ServiceManager manager = Manager();
  for (const Case& c : cases) {
    ServiceHandle handle;
    EXPECT_EQ(handle.Open(manager, c.name), c.code) << c.name;
  }
}

TEST_F(ServiceControlTest, ManagerNeedsBothFolders) {
  ServiceManager manager;
  EXPECT_EQ(manager.Open(supervisor_.definitions() + "/none", supervisor_.supervised(), 1s),
            kErrorFileNotFound);
  EXPECT_EQ(manager.Open(supervisor_.definitions(), supervisor_.supervised() + "/none", 1s),
            kErrorFileNotFound);
  // A file given as a folder gives kErrorDirectory rather than kErrorFileNotFound.
  EXPECT_EQ(manager.Open(supervisor_.definitions() + "/steady/run", supervisor_.supervised(), 1s),
            kErrorDirectory);
}

TEST_F(ServiceControlTest, CallersWithoutWriteAccessAreDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  // Opening the definitions folder to all and its parent to others' search lets the dropped child
  // reach the folders, so the only denial it can meet is missing write access.
  std::filesystem::permissions(supervisor_.definitions(), std::filesystem::perms::all,
                               std::filesystem::perm_options::add);
  std::filesystem::permissions(std::filesystem::path(supervisor_.definitions()).parent_path(),
                               std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  // A child that becomes "nobody" reports what the two opens gave it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // setgid comes first: once the uid is no longer 0 the child could not change its group any
    // more.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    ServiceManager manager;
    const int manager_code = manager.Open(supervisor_.definitions(), supervisor_.supervised(), 1s);
    ServiceManager writable;
    // Using the definitions folder, now writable by all, as the supervised folder lets this
    // manager open, so the handle's own denial on "steady" is tested on its own.
    writable.Open(supervisor_.definitions(), supervisor_.definitions(), 1s);
    ServiceHandle handle;
    const int service_code = handle.Open(writable, "steady");
    // Exit 0 only when both opens were denied; 99 means the drop to nobody failed.
    _exit(manager_code == kErrorAccessDenied && service_code == kErrorAccessDenied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ServiceControlTest, StartTypesAndStatesFollowTheLinksAndRunsv) {
  supervisor_.Start();
  EXPECT_EQ(StartTypeOf("running"), SERVICE_AUTO_START);
  EXPECT_EQ(StartTypeOf("steady"), SERVICE_DEMAND_START);
  EXPECT_EQ(StartTypeOf("unlinked"), SERVICE_DISABLED);
  // "running" is automatic, so runsv brings it up unasked; it reads running only once its process
  // is past the one-second settle time.
  EXPECT_EQ(AwaitState("running", SERVICE_RUNNING), SERVICE_RUNNING);
  EXPECT_EQ(StateOf("steady"), SERVICE_STOPPED);
  EXPECT_EQ(StateOf("unlinked"), SERVICE_STOPPED);
}

TEST_F(ServiceControlTest, StartPauseContinueStopReachTheirStates) {
  supervisor_.Start();
  ServiceHandle handle = Open("steady");
  ASSERT_EQ(handle.Start(), kErrorSuccess);
  // Until runsv shows the request seen, this handle reads start pending from its remembered
  // request.
  EXPECT_EQ(StateAfter(handle, SERVICE_START_PENDING), SERVICE_RUNNING);
  ASSERT_EQ(handle.Control(SERVICE_CONTROL_PAUSE), kErrorSuccess);
  EXPECT_EQ(StateAfter(handle, SERVICE_PAUSE_PENDING), SERVICE_PAUSED);
  EXPECT_EQ(StateOf("steady"), SERVICE_PAUSED);
  ASSERT_EQ(handle.Control(SERVICE_CONTROL_CONTINUE), kErrorSuccess);
  EXPECT_EQ(StateAfter(handle, SERVICE_CONTINUE_PENDING), SERVICE_RUNNING);
  ASSERT_EQ(handle.Control(SERVICE_CONTROL_PAUSE), kErrorSuccess);
  EXPECT_EQ(StateAfter(handle, SERVICE_PAUSE_PENDING), SERVICE_PAUSED);
  // A paused service stops too (runsv sends it TERM, then CONT).
  ASSERT_EQ(handle.Control(SERVICE_CONTROL_STOP), kErrorSuccess);
  EXPECT_EQ(StateAfter(handle, SERVICE_STOP_PENDING), SERVICE_STOPPED);
  // Started again at once: runsv waits a second first, and the start still arrives.
  ASSERT_EQ(handle.Start(), kErrorSuccess);
  EXPECT_EQ(StateAfter(handle, SERVICE_START_PENDING), SERVICE_RUNNING);
  // A fresh handle stops it, so the next test step does not rely on this handle's remembered
  // request.
  EXPECT_EQ(Open("steady").Control(SERVICE_CONTROL_STOP), kErrorSuccess);
  EXPECT_EQ(AwaitState("steady", SERVICE_STOPPED), SERVICE_STOPPED);
}

TEST_F(ServiceControlTest, AStartWhoseProcessEndsAtOnceEndsStopped) {
  supervisor_.Start();
  ServiceHandle handle = Open("brief");
  ASSERT_EQ(handle.Start(), kErrorSuccess);
  // The process ends before the settle time, so the handle reads stopped instead of running and
  // withdraws its start.
  EXPECT_EQ(StateAfter(handle, SERVICE_START_PENDING), SERVICE_STOPPED);
  // The failed start is withdrawn: runsv does not keep restarting it.
  EXPECT_EQ(AwaitState("brief", SERVICE_STOPPED), SERVICE_STOPPED);
  // runsv's own stat file shows it no longer wants "brief" up, so runsv keeps it stopped rather
  // than restarting it.
  EXPECT_EQ(supervisor_.ReadStat("brief"), "down\n");
}

TEST_F(ServiceControlTest, ASlowServiceIsStartPendingUntilItsCheckPasses) {
  supervisor_.Start();
  ServiceHandle handle = Open("slow");
  ASSERT_EQ(handle.Start(), kErrorSuccess);
  // Once runsv has taken the request, everyone sees it starting for two seconds.
  EXPECT_EQ(AwaitState("slow", SERVICE_START_PENDING), SERVICE_START_PENDING);
  EXPECT_EQ(StateAfter(handle, SERVICE_START_PENDING), SERVICE_RUNNING);
  EXPECT_EQ(StateOf("slow"), SERVICE_RUNNING);
}

TEST_F(ServiceControlTest, RequestsThatCannotBeMade) {
  supervisor_.Start();
  EXPECT_EQ(Open("unlinked").Start(), kErrorServiceDisabled);
  EXPECT_EQ(Open("unlinked").Control(SERVICE_CONTROL_STOP), kErrorServiceNotActive);
  // 4 is none of the stop, pause and continue controls.
  EXPECT_EQ(Open("steady").Control(4), kErrorInvalidServiceControl);
  // 1 is none of the three start types.
  EXPECT_EQ(Open("steady").ChangeStartType(1), kErrorInvalidParameter);
}

// Walks "unlinked" from disabled through demand and automatic back to disabled, checking the down
// file and the link at each step.
TEST_F(ServiceControlTest, StartTypeChangesArePickedUpBeforeTheyReturn) {
  supervisor_.Start();
  const std::string down = supervisor_.definitions() + "/unlinked/down";
  ASSERT_EQ(Open("unlinked").ChangeStartType(SERVICE_DEMAND_START), kErrorSuccess);
  EXPECT_EQ(StartTypeOf("unlinked"), SERVICE_DEMAND_START);
  EXPECT_TRUE(std::filesystem::exists(down));
  // The link comes with a down file, so runsv leaves the newly supervised service down.
  EXPECT_EQ(StateOf("unlinked"), SERVICE_STOPPED);
  // Supervised now: it can be started.
  ServiceHandle handle = Open("unlinked");
  ASSERT_EQ(handle.Start(), kErrorSuccess);
  EXPECT_EQ(StateAfter(handle, SERVICE_START_PENDING), SERVICE_RUNNING);

  ASSERT_EQ(Open("unlinked").ChangeStartType(SERVICE_AUTO_START), kErrorSuccess);
  EXPECT_EQ(StartTypeOf("unlinked"), SERVICE_AUTO_START);
  EXPECT_FALSE(std::filesystem::exists(down));
  EXPECT_EQ(StateOf("unlinked"), SERVICE_RUNNING);  // a start-type change leaves it running

  ASSERT_EQ(Open("unlinked").ChangeStartType(SERVICE_DISABLED), kErrorSuccess);
  EXPECT_EQ(StartTypeOf("unlinked"), SERVICE_DISABLED);
  EXPECT_FALSE(std::filesystem::is_symlink(
      std::filesystem::symlink_status(supervisor_.supervised() + "/unlinked")));
  EXPECT_EQ(StateOf("unlinked"), SERVICE_STOPPED);  // runit stops what it no longer supervises
  EXPECT_EQ(Open("unlinked").Start(), kErrorServiceDisabled);
}

TEST_F(ServiceControlTest, AnotherEntryOfTheServicesNameIsNeverReplaced) {
  // A real folder, not a link, under the service's name in the supervised folder.
  std::filesystem::create_directory(supervisor_.supervised() + "/unlinked");
  EXPECT_EQ(Open("unlinked").ChangeStartType(SERVICE_AUTO_START), kErrorAlreadyExists);
  EXPECT_EQ(Open("unlinked").ChangeStartType(SERVICE_DISABLED), kErrorAlreadyExists);
  EXPECT_TRUE(std::filesystem::is_directory(supervisor_.supervised() + "/unlinked"));
  // The folder is no link, so the service still reads as disabled.
  EXPECT_EQ(StartTypeOf("unlinked"), SERVICE_DISABLED);
}

TEST_F(ServiceControlTest, WithoutASupervisorNothingIsPretended) {
  // runsvdir is not running: linked services are waiting for one, requests find nobody.
  EXPECT_EQ(StateOf("running"), SERVICE_START_PENDING);
  EXPECT_EQ(StateOf("steady"), SERVICE_STOPPED);
  // No runsv is there to take the start request.
  EXPECT_EQ(Open("steady").Start(), kErrorServiceRequestTimeout);
  EXPECT_EQ(Open("steady").Control(SERVICE_CONTROL_STOP), kErrorServiceNotActive);
  // A 300 ms pick-up bound keeps this wait for runsvdir short.
  EXPECT_EQ(Open("unlinked", 300ms).ChangeStartType(SERVICE_DEMAND_START), kErrorServiceRequestTimeout);
  EXPECT_EQ(StartTypeOf("unlinked"), SERVICE_DEMAND_START);  // the change itself is made
}

}  // namespace
}  // namespace quarnix::platform
