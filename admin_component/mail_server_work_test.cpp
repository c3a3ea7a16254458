// GetSMTP, GetDNS, VerifySMTP and VerifyDNS through the automation layer, the verifications
// against servers the test starts on 127.0.0.1.
#include "admin_component/mail_server_work.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "admin_component/testing/admin_fixture.h"
#include "platform/socket/network_params.h"
#include "platform/socket/tcp_socket.h"
#include "platform/testing/loopback_server.h"
#include "shared/server_probes.h"

namespace quarnix::admin {
namespace {

using automation::Variant;
using quarnix::testing::LoopbackServer;
using quarnix::testing::ReadLineStep;
using quarnix::testing::SendStep;

// Each test gets a new fixture, so the socket timeout variable is set to 0.5 before the test's
// first call and removed after its last one; no test's setting carries into the next, and the
// failing verifications end within that bound.
class MailServerTest : public testing::AdminFixture {
 protected:
  MailServerTest() { setenv(platform::kSocketTimeoutVariable, "0.5", 1); }
  ~MailServerTest() override { unsetenv(platform::kSocketTimeoutVariable); }

  // Folds both outcomes into one string so a table can expect either in a single EXPECT_EQ: the
  // returned value on success, or the error reason prefixed with "!" on failure.
  std::string GetSmtp(Variant entry) {
    const Variant result = Call("GetSMTP", {std::move(entry)});
    return IsError() == 0 ? ValueOf(result) : "!" + ErrorReason();
  }
};

TEST_F(MailServerTest, GetSmtpCutsTheServerListAtItsSemicolons) {
  struct Case {
    const char* servers;
    const char* entry;
    const char* part;
  };
  // Selectors match without regard to case ("FIRST", "others"), and each part is trimmed; Others
  // is everything after the second semicolon, kept whole ("a;b;c;d;e" gives "c;d;e"); a part
  // beyond the list is an empty success, not an error.
  const Case cases[] = {
      {" a.example ; b.example:2525 ; c.example ", "Second", "b.example:2525"},
      {" a.example ; b.example:2525 ; c.example ", "others", "c.example"},
      {" a.example ; b.example:2525 ; c.example ", "FIRST", "a.example"},
      {"a;b;c;d;e", "Others", "c;d;e"},
      {"only.example", "Second", ""},
      {"only.example", "Others", ""},
      {"", "First", ""},
  };
  for (const Case& c : cases) {
    SetString(shared::kMailServersInfo, c.servers);
    EXPECT_EQ(GetSmtp(c.entry), c.part) << c.servers << " " << c.entry;
  }
  // An empty word keeps the last selector.
  EXPECT_EQ(GetSmtp("Second"), "");
  SetString(shared::kMailServersInfo, "x;y;z");
  // The kept selector is Second from the call just above, so "x;y;z" gives "y".
  EXPECT_EQ(GetSmtp(""), "y");
  // An unknown word is refused, and the empty word that follows fails the same way: the refused
  // word has replaced the kept selector.
  EXPECT_EQ(GetSmtp("Third"), "!Valid SMTP entries are First, Second and Others");
  EXPECT_EQ(GetSmtp(""), "!Valid SMTP entries are First, Second and Others");
}

TEST_F(MailServerTest, GetSmtpAndGetDnsReportAMissingValue) {
  // With nothing stored, the reason is the system's file-not-found text with its CRLF, and GetDNS
  // reports the same text without the "!" prefix.
  const std::string missing = "!The system cannot find the file specified.\r\n";
  EXPECT_EQ(GetSmtp("First"), missing);
  Call("GetDNS");
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(ErrorReason(), missing.substr(1));
  // A DWORD stored under the mail-server name is refused with the type-mismatch text and is not
  // converted.
  ASSERT_EQ(shared::RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey,
                                              shared::kMailServersInfo, "5"),
            "");
  EXPECT_EQ(GetSmtp("First"), "!The type you specified mismatch with registry value type");
}

TEST_F(MailServerTest, GetDnsFallsBackToTheSystemsServer) {
  // A stored DNS server is returned as it is; an empty one falls back to the system's own server,
  // and that still counts as success.
  SetString(shared::kDnsServer, "192.0.2.53");
  EXPECT_EQ(ValueOf(Call("GetDNS")), "192.0.2.53");
  SetString(shared::kDnsServer, "");
  EXPECT_EQ(ValueOf(Call("GetDNS")), platform::SystemDnsServer());
  EXPECT_EQ(IsError(), 0);
}

TEST_F(MailServerTest, GetSmtpAndGetDnsLeaveTheirValueForALaterRegistryCall) {
  SetString(shared::kMailServersInfo, "mx.example");
  SetString(shared::kDnsServer, "192.0.2.1");
  Call("GetSMTP", {"First"});
  // Null branch and entry keep the ones GetSMTP left in the shared state, so GetRegVal reads the
  // mail-server value; the second read also passes a null type and keeps the String kind set here.
  EXPECT_EQ(ValueOf(Call("GetRegVal", {Variant(), Variant(), "String"})), "mx.example");
  Call("GetDNS");
  EXPECT_EQ(ValueOf(Call("GetRegVal", {Variant(), Variant(), Variant()})), "192.0.2.1");
}

TEST_F(MailServerTest, VerifySmtpReportsOnlyTheTwoOutcomes) {
  // The good server greets, reads one line and answers 250; the refusing one greets with 554 and
  // stops.
  LoopbackServer good({SendStep("220 ready\r\n"), ReadLineStep(), SendStep("250 hello\r\n")});
  LoopbackServer refusing({SendStep("554 no service\r\n")});
  const std::string port = std::to_string(good.port());
  struct Case {
    std::string server;
    bool passes;
  };
  // A refused greeting, a closed port, a port that is not a number, empty text and a name that
  // does not resolve all give the same unverified reason; a name that resolves to loopback
  // verifies like the address.
  const Case cases[] = {
      {"127.0.0.1:" + port, true},
      {"localhost:" + port, true},
      {"127.0.0.1:" + std::to_string(refusing.port()), false},
      {"127.0.0.1:" + std::to_string(quarnix::testing::UnusedLoopbackPort()), false},
      {"127.0.0.1:smtp", false},  // port 0
      {"", false},
      {"no-such-host.invalid", false},
  };
  for (const Case& c : cases) {
    Call("VerifySMTP", {c.server});
    EXPECT_EQ(IsError(), c.passes ? 0 : 1) << c.server;
    // Success is also reported through ErrorReason, with IsError at 0.
    EXPECT_EQ(ErrorReason(), c.passes ? shared::kMailServerVerified : shared::kMailServerUnverified)
        << c.server;
  }
}

TEST_F(MailServerTest, VerifyDnsConnectsToPort53AndIgnoresItsTimeout) {
  // VerifyDNS leaves its timeout parameter unnamed and never reads it, so 100000 cannot lengthen
  // the attempt.
  Call("VerifyDNS", {"no-such-host.invalid", std::int32_t{100000}});
  EXPECT_EQ(IsError(), 1);
  EXPECT_EQ(ErrorReason(), shared::kDnsServerUnverified);
  // A listener on 127.0.0.1:53 needs the right to bind there; without it only failure is shown.
  std::unique_ptr<LoopbackServer> dns;
  try {
    dns = std::make_unique<LoopbackServer>(std::vector<quarnix::testing::ServerStep>{},
                                           shared::kDnsServerPort);
  } catch (const std::exception&) {
    GTEST_SKIP() << "cannot listen on 127.0.0.1:53";
  }
  // The listener has no steps: it accepts the connection and does nothing more, and a connection
  // alone counts as verified.
  Call("VerifyDNS", {"127.0.0.1", std::int32_t{0}});
  EXPECT_EQ(IsError(), 0);
  EXPECT_EQ(ErrorReason(), shared::kDnsServerVerified);
}

}  // namespace
}  // namespace quarnix::admin
