// The login throttle: its schedule of waits, the clients it keeps apart (and the one record
// that counts everyone beyond its capacity), and the whole login through the component, with
// its log line.
#include "admin_component/login_throttle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "admin_component/testing/admin_fixture.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"

namespace quarnix::admin {
namespace {

constexpr char kRefusal[] = "Too many wrong passwords from your address: try again in ";

// Wrong passwords, each as soon as the throttle allows it: the wait each one leaves behind.
TEST(LoginThrottleSchedule, FreeTriesThenDoublingWaitsThenALockout) {
  const LoginThrottleSettings settings;  // 3 free, lockout after 10, for 15 minutes
  const std::int64_t expected_waits[] = {0, 0, 0, 1, 2, 4, 8, 16, 32, 900, 900};
  LoginRecord record;
  std::int64_t now = 1000000;
  for (std::size_t i = 0; i < std::size(expected_waits); ++i) {
    SCOPED_TRACE("failure " + std::to_string(i + 1));
    ASSERT_EQ(SecondsToWait(record, now), 0);
    record = AfterFailure(record, now, settings);
    EXPECT_EQ(record.failures, static_cast<int>(i + 1));
    EXPECT_EQ(SecondsToWait(record, now), expected_waits[i]);
    now += expected_waits[i];
  }
  // Failures are forgotten once the lockout's span has passed without one, not before.
  EXPECT_FALSE(Forgotten(record, now - 1, settings));
  EXPECT_TRUE(Forgotten(record, now, settings));
  LoginRecord early = AfterFailure(LoginRecord(), now, settings);
  EXPECT_FALSE(Forgotten(early, now + 15 * 60 - 1, settings));
  EXPECT_TRUE(Forgotten(early, now + 15 * 60, settings));
}

TEST(LoginThrottleSchedule, ALongLockoutCountIsNeverAnOverflow) {
  LoginThrottleSettings settings;
  settings.lockout_failures = 1000;
  settings.lockout_minutes = 60;
  LoginRecord record;
  for (int i = 0; i < 999; ++i) record = AfterFailure(record, record.next_try, settings);
  EXPECT_EQ(record.failures, 999);
  EXPECT_EQ(record.next_try - record.last_failure, 3600);  // the doubling stops at the lockout
}

TEST(LoginThrottleSettingsTest, EachSettingIsTakenOnlyInItsRange) {
  struct Case {
    const char* free_failures;
    const char* lockout_failures;
    const char* lockout_minutes;
    LoginThrottleSettings expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {3, 10, 15}},
      {"0", "1", "1440", {0, 1, 1440}},
      {"5", "20", "60", {5, 20, 60}},
      {"-1", "0", "0", {3, 10, 15}},
      {"1001", "1001", "1441", {3, 10, 15}},
      {"2x", "", " 5", {3, 10, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.free_failures ? c.free_failures : "unset") + "," +
                 (c.lockout_failures ? c.lockout_failures : "unset") + "," +
                 (c.lockout_minutes ? c.lockout_minutes : "unset"));
    for (const auto& [variable, value] :
         {std::pair{"QUARNIX_LOGIN_FREE_FAILURES", c.free_failures},
          std::pair{"QUARNIX_LOGIN_LOCKOUT_FAILURES", c.lockout_failures},
          std::pair{"QUARNIX_LOGIN_LOCKOUT_MINUTES", c.lockout_minutes}}) {
      if (value) {
        setenv(variable, value, 1);
      } else {
        unsetenv(variable);
      }
    }
    const LoginThrottleSettings settings = LoginThrottleSettingsFromEnvironment();
    EXPECT_EQ(settings.free_failures, c.expected.free_failures);
    EXPECT_EQ(settings.lockout_failures, c.expected.lockout_failures);
    EXPECT_EQ(settings.lockout_minutes, c.expected.lockout_minutes);
  }
  for (const char* variable : {"QUARNIX_LOGIN_FREE_FAILURES", "QUARNIX_LOGIN_LOCKOUT_FAILURES",
                               "QUARNIX_LOGIN_LOCKOUT_MINUTES"}) {
    unsetenv(variable);
  }
}

class LoginThrottleTest : public ::testing::Test {
 protected:
  // "" when admitted, else the refusal.
  std::string Try(const std::string& client, std::int64_t now) {
    LoginRecord record;
    return AdmitLoginAttempt(client, now, settings_, &record);
  }

  quarnix::testing::TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
  LoginThrottleSettings settings_;
};

TEST_F(LoginThrottleTest, ACountedClientWaitsAndOthersDoNot) {
  const std::int64_t t = 5000000;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Try("192.0.2.7", t), "") << i;
  // Refused at once, whatever the password would have been, with the time left.
  EXPECT_EQ(Try("192.0.2.7", t), std::string(kRefusal) + "1 s");
  EXPECT_EQ(Try("192.0.2.8", t), "");
  EXPECT_EQ(Try("192.0.2.7", t + 1), "");
  EXPECT_EQ(Try("192.0.2.7", t + 1), std::string(kRefusal) + "2 s");
  // A login forgets the client's failures.
  ForgetLoginFailures("192.0.2.7");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Try("192.0.2.7", t + 1), "") << i;
}

TEST_F(LoginThrottleTest, ALockoutEndsAfterItsMinutes) {
  settings_.lockout_failures = 2;
  const std::int64_t t = 7000000;
  EXPECT_EQ(Try("2001:db8:1:2::/64", t), "");
  EXPECT_EQ(Try("2001:db8:1:2::/64", t), "");
  EXPECT_EQ(Try("2001:db8:1:2::/64", t + 1), std::string(kRefusal) + "899 s");
  EXPECT_EQ(Try("2001:db8:1:2::/64", t + 899), std::string(kRefusal) + "1 s");
  EXPECT_EQ(Try("2001:db8:1:2::/64", t + 900), "");
}

// Beyond max_clients clients with failures, the others share one record: clients made up by
// the thousand neither grow the registry nor escape the count.
TEST_F(LoginThrottleTest, ClientsBeyondTheCapacityShareOneRecord) {
  settings_.max_clients = 2;
  settings_.free_failures = 0;
  settings_.lockout_failures = 1;
  const std::int64_t t = 9000000;
  EXPECT_EQ(Try("192.0.2.1", t), "");
  EXPECT_EQ(Try("192.0.2.2", t), "");
  EXPECT_EQ(Try("192.0.2.3", t), "");
  EXPECT_NE(Try("192.0.2.4", t), "");  // counted with 192.0.2.3
  EXPECT_NE(Try("192.0.2.1", t), "");
  // Forgotten records make room again.
  EXPECT_EQ(Try("192.0.2.5", t + 900), "");
}

// The login and the password change through the component: a page a web server runs is
// throttled by its client's address and its wrong password logged with it; a page run from the
// command line is not.
class ThrottledLoginTest : public testing::AdminFixture {
 protected:
  std::string Login(const std::string& password) {
    Call("Login", {password});
    return IsError() == 0 ? "" : ErrorReason();
  }
};

TEST_F(ThrottledLoginTest, AWrongPasswordIsCountedAndLoggedWithTheAddress) {
  setenv("QUARNIX_LOGIN_LOCKOUT_FAILURES", "1", 1);
  Call("ChangePasswordEx", {"right one"});
  UsePage(admin_page_, "192.0.2.7\r\nforged");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Login("wrong"), "Invalid login password");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "QelQuarnixBox: wrong administrator password from 192.0.2.7\\r\\nforged (1 in a row; "
            "next try in 900 s)\n");
  // Refused at once, the right password included, until the lockout ends.
  EXPECT_EQ(Login("right one").rfind(kRefusal, 0), 0u);
  UsePage(admin_page_, "192.0.2.8");
  EXPECT_EQ(Login("right one"), "");
  UsePage(admin_page_);
  EXPECT_EQ(Login("wrong"), "Invalid login password");
  EXPECT_EQ(Login("right one"), "");
  unsetenv("QUARNIX_LOGIN_LOCKOUT_FAILURES");
}

// The old password of a change is a password guess too: counted and logged alike, and the
// change refused while the client waits, the stored password kept.
TEST_F(ThrottledLoginTest, AWrongOldPasswordCountsAsWell) {
  setenv("QUARNIX_LOGIN_LOCKOUT_FAILURES", "1", 1);
  Call("ChangePasswordEx", {"right one"});
  UsePage(admin_page_, "2001:db8::7");
  ::testing::internal::CaptureStderr();
  Call("ChangePassword", {"wrong", "new one"});
  EXPECT_EQ(ErrorReason(), "Invalid old login password");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "wrong administrator password from 2001:db8::7 (1 in a row"),
            std::string::npos);
  Call("ChangePassword", {"right one", "new one"});
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(ErrorReason().rfind(kRefusal, 0), 0u);
  // The same /64 waits too; the stored password is the old one.
  UsePage(admin_page_, "2001:db8::8");
  EXPECT_EQ(Login("right one").rfind(kRefusal, 0), 0u);
  UsePage(admin_page_);
  EXPECT_EQ(Login("right one"), "");
  unsetenv("QUARNIX_LOGIN_LOCKOUT_FAILURES");
}

}  // namespace
}  // namespace quarnix::admin
