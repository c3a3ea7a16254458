/*
 * Tests the update-information fetch against a local HttpRecorder server, with a temporary
 * registry and an Admin.ini written into a scratch installation folder. The fixture sets
 * QUARNIX_REGISTRY in its constructor and clears it in its destructor, and before each test it
 * writes InstallationPath, UpdateServer and both switches. The table-driven tests rewrite
 * Admin.ini and the registry values for each case, so no case depends on another. Tests of
 * StartUpdateFetch compare the module lock count around the worker and wait through
 * WaitForUpdateFetches, so no worker outlives its test.
 */
#include "admin_component/update_fetch.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/automation/module.h"
#include "platform/file_system/unique_fd.h"
#include "platform/http/local_address.h"
#include "platform/registry/registry.h"
#include "platform/testing/http_recorder.h"
#include "platform/testing/temp_folder.h"
#include "shared/ini_store.h"
#include "shared/registry_store.h"
#include "shared/vendor_key.h"

namespace quarnix::admin {
namespace {

using namespace std::chrono_literals;
using shared::IniStore;
using shared::RegistryStore;
using shared::TextList;

// Installed lists QelZIP and QelSMTP, so a QelZIP notice counts as an update and others as new
// components. The existing Updates entry shows whether filing keeps old notices, and "2.1 beta#2"
// tests escaping in the query.
constexpr std::string_view kAdminIni =
    "[Settings]\r\nInstalled=QelZIP,QelSMTP\r\n"
    "[Versions]\r\nQelZIP=1.0\r\nQelSMTP=2.1 beta#2\r\n"
    "[Updates]\r\nQelSMTP=an older notice\r\n";

TEST(UpdateQueryTest, KeepsTheLayoutOfTheQuery) {
  // Version lines are joined with "&" as given, with no escaping; the address comes first and the
  // QelQuarnixBox entry last.
  EXPECT_EQ(UpdateQuery("10.0.0.7", {"QelZIP=1.0", "QelSMTP=2.1"}),
            "ip=10.0.0.7&QelZIP=1.0&QelSMTP=2.1&QelQuarnixBox=1.0");
  // With no address and no versions, only the fixed parts remain.
  EXPECT_EQ(UpdateQuery("", {}), "ip=&QelQuarnixBox=1.0");
}

class UpdateFetchTest : public ::testing::Test {
 protected:
  UpdateFetchTest() {
    // Set before the first registry write, so every value below lands in the temporary registry.
    setenv("QUARNIX_REGISTRY", temp_.Join("registry.db").c_str(), 1);
    std::filesystem::create_directories(temp_.Join("install"));
    admin_ini_ = temp_.WriteFile("install/Admin.ini", kAdminIni);
    Write(shared::kInstallationPath, temp_.Join("install"));
    Write(shared::kUpdateServer, server_.server());
    // Both switches are on, so by default every notice is filed; the tables below override them
    // per case.
    Switch(shared::kUpdateInformation, "1");
    Switch(shared::kNewInformation, "1");
  }
  ~UpdateFetchTest() override { unsetenv("QUARNIX_REGISTRY"); }

  static void Write(std::string_view name, std::string_view text) {
    ASSERT_EQ(RegistryStore::WriteString(shared::kVendorRoot, shared::kVendorKey, name, text), "");
  }
  static void Switch(std::string_view name, std::string_view decimal) {
    ASSERT_EQ(RegistryStore::WriteDword(shared::kVendorRoot, shared::kVendorKey, name, decimal), "");
  }
  TextList Section(std::string_view name) const { return IniStore::GetSectionLines(admin_ini_, name); }

  quarnix::testing::TempFolder temp_;
  quarnix::testing::HttpRecorder server_;
  std::string admin_ini_;
};

TEST_F(UpdateFetchTest, SendsTheQueryHeadersAndBodyOfTheExchange) {
  // An empty answer files nothing, so only the request that was sent is checked.
  server_.AnswerBody("");
  RunUpdateFetch(10s);
  ASSERT_EQ(server_.requests().size(), 1u);
  const std::string request = server_.requests()[0];
  // The space and "#" of "2.1 beta#2" arrive as %20 and %23, so escaping happens on the way into
  // the URL, while UpdateQuery itself leaves the text raw.
  const std::string query = "ip=" + platform::LocalIpv4Address() +
                            "&QelZIP=1.0&QelSMTP=2.1%20beta%232&QelQuarnixBox=1.0";
  EXPECT_EQ(request.substr(0, request.find("\r\n")),
            "POST /update/update123.cfm?" + query + " HTTP/1.1");
  EXPECT_NE(request.find("\r\nHost: " + server_.server() + "\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: HTTP\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  // The body is the two bytes CR LF, hence a Content-Length of 2.
  EXPECT_NE(request.find("\r\nContent-Length: 2\r\n"), std::string::npos);
  EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "\r\n");
}

TEST_F(UpdateFetchTest, AnswersAndSwitchesDecideWhatIsFiled) {
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: ";
  struct Case {
    const char* name;
    std::string raw;          // the whole HTTP answer
    const char* update_on;    // UpdateInformation, nullptr: missing
    const char* new_on;       // NewInformation
    TextList updates;         // section Updates afterwards
    TextList new_components;  // section NewComponents afterwards
  };
  // Wraps a text in a 200 answer whose Content-Length is its byte count; "abc" gives
  // Content-Length: 3.
  const auto body = [&](std::string_view text) {
    return ok + std::to_string(text.size()) + "\r\n\r\n" + std::string(text);
  };
  const TextList before = {"QelSMTP=an older notice"};
  // "65537" is 0x10001, whose low 16 bits are 1, so it counts as on, while "2" counts as off. "no
  // Errors here" is refused because "error" is searched in folded letters. The answer of "QelMX="
  // plus 200 letters is 206 bytes, past the 100-byte limit set below.
  const Case cases[] = {
      {"one installed, two new, new ones not kept",
       body("QelZIP=ZIP 1.1 is out&AMP;QelLDAP=try it&AMP;QelMX=new"), "1", "0",
       {"QelSMTP=an older notice", "QelZIP=ZIP 1.1 is out"}, {}},
      {"both kept, separators in lower case, blanks trimmed",
       body("  QelZIP = 1.1 &amp; QelLDAP=try it &Amp;"), "1", "1",
       {"QelSMTP=an older notice", "QelZIP=1.1"}, {"QelLDAP=try it"}},
      {"error anywhere stores nothing", body("QelZIP=1.1&AMP;QelMX=no Errors here"), "1", "1", before, {}},
      {"UpdateInformation missing", body("QelZIP=1.1&AMP;QelMX=new"), nullptr, "1", before, {}},
      {"switches compared on their low 16 bits", body("QelZIP=1.1&AMP;QelMX=new"), "65537", "2",
       {"QelSMTP=an older notice", "QelZIP=1.1"}, {}},
      {"items without = ignored, an empty notice deletes", body("QelSMTP=&AMP;just words&AMP;&AMP;QelMX=x"),
       "1", "1", {}, {"QelMX=x"}},
      {"status other than 200", "HTTP/1.1 500 Oops\r\nContent-Length: 8\r\n\r\nQelMX=x\n", "1", "1", before, {}},
      {"no length: read to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nQelMX=x", "1", "1",
       before, {"QelMX=x"}},
      {"length beyond the body", ok + "100\r\n\r\nQelMX=x", "1", "1", before, {}},
      {"empty body", body(""), "1", "1", before, {}},
      {"more than the limit", body("QelMX=" + std::string(200, 'x')), "1", "1", before, {}},
      {"bytes that are not UTF-8 kept as they came", body("QelMX=caf\xE9 \xFF"), "1", "1", before,
       {"QelMX=caf\xE9 \xFF"}},
      {"a name that is no INI key ends the filing there", body("QelMX=x&AMP;[Qel=y&AMP;QelLDAP=z"), "1", "1",
       before, {"QelMX=x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Admin.ini is rewritten and UpdateInformation deleted before each case, so every case starts
    // from the same sections and only its own switches.
    temp_.WriteFile("install/Admin.ini", kAdminIni);
    platform::RegistryDeleteValue(shared::kVendorRoot, shared::kVendorKey, shared::kUpdateInformation);
    if (c.update_on != nullptr) Switch(shared::kUpdateInformation, c.update_on);
    Switch(shared::kNewInformation, c.new_on);
    // The 100-byte response limit makes the over-long case fail, while every other answer fits.
    Switch(shared::kUpdateResponseLimit, "100");
    server_.Answer(c.raw);
    RunUpdateFetch(10s);
    EXPECT_EQ(Section("Updates"), c.updates);
    EXPECT_EQ(Section("NewComponents"), c.new_components);
  }
}

TEST_F(UpdateFetchTest, NoServerNoFetch) {
  // A blank server, one of spaces, one with a path and one with a user part, and below a missing
  // value: none of them reaches the recorder.
  for (const char* server : {"", "  ", "127.0.0.1:1/elsewhere", "user@127.0.0.1"}) {
    Write(shared::kUpdateServer, server);
    RunUpdateFetch(10s);
  }
  platform::RegistryDeleteValue(shared::kVendorRoot, shared::kVendorKey, shared::kUpdateServer);
  RunUpdateFetch(10s);
  EXPECT_TRUE(server_.requests().empty());
  // Nor is a worker started for nothing: the library is not held.
  const long count_before = automation::ModuleCount();
  // An unchanged ModuleCount shows that StartUpdateFetch took no module lock and so started no
  // worker.
  StartUpdateFetch(10s);
  EXPECT_EQ(automation::ModuleCount(), count_before);
}

TEST_F(UpdateFetchTest, ASilentServerNeverKeepsTheWorker) {
  server_.StaySilent();
  // Returns after the 300ms bound even though the server never answers; the request still arrived,
  // and nothing was filed.
  RunUpdateFetch(300ms);  // returns: the request is bounded
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(Section("NewComponents"), TextList{});
}

TEST_F(UpdateFetchTest, TheWorkerKeepsTheLibraryInUseUntilItEnds) {
  server_.StaySilent();
  const long count_before = automation::ModuleCount();
  StartUpdateFetch(3s);  // the silent server holds it for the whole bound
  // The silent server keeps the worker alive, so its module lock makes ModuleCanUnloadNow answer
  // S_FALSE.
  EXPECT_EQ(automation::ModuleCanUnloadNow(), automation::S_FALSE);
  EXPECT_TRUE(WaitForUpdateFetches(20s));
  // The count is back once the wait succeeds, because the worker unlocks the module before it
  // clears its running flag.
  EXPECT_EQ(automation::ModuleCount(), count_before);

  // A second worker started after the first ended does run and files its answer.
  server_.AnswerBody("QelMX=from the worker");
  StartUpdateFetch(10s);
  EXPECT_TRUE(WaitForUpdateFetches(20s));
  EXPECT_EQ(Section("NewComponents"), TextList{"QelMX=from the worker"});
}

}  // namespace
}  // namespace quarnix::admin

namespace quarnix::admin {
namespace {

// However many logins come in while a fetch waits on a slow server, no second worker starts.
TEST_F(UpdateFetchTest, OneWorkerAtATime) {
  server_.StaySilent();
  const long count_before = automation::ModuleCount();
  // The first start succeeds and holds the worker for its whole 3s bound.
  EXPECT_TRUE(StartUpdateFetch(3s));
  // Each of 50 further starts is refused while the first worker waits on the silent server.
  for (int login = 0; login < 50; ++login) EXPECT_FALSE(StartUpdateFetch(3s)) << login;
  // Exactly one module lock is held, by the single worker.
  EXPECT_EQ(automation::ModuleCount(), count_before + 1);
  EXPECT_TRUE(WaitForUpdateFetches(20s));
  EXPECT_EQ(automation::ModuleCount(), count_before);
  // Once it ended, the next login starts one again.
  server_.AnswerBody("QelMX=next");
  // Once the running flag has been cleared, a new start succeeds again.
  EXPECT_TRUE(StartUpdateFetch(10s));
  EXPECT_TRUE(WaitForUpdateFetches(20s));
  EXPECT_EQ(Section("NewComponents"), TextList{"QelMX=next"});
}

// A moved update server: its redirect is followed and the answer filed.
TEST_F(UpdateFetchTest, FollowsAMovedServer) {
  quarnix::testing::HttpRecorder moved;
  moved.AnswerBody("QelMX=from the new server");
  // The 301 points at a second recorder, and the answer filed from it shows the redirect was
  // followed.
  server_.Answer("HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + moved.server() +
                 "/update/update123.cfm\r\nContent-Length: 0\r\n\r\n");
  RunUpdateFetch(10s);
  EXPECT_EQ(moved.requests().size(), 1u);
  EXPECT_EQ(Section("NewComponents"), TextList{"QelMX=from the new server"});
}

// The replacements of Admin.ini made while `file` runs, seen as renames into its folder.
int ReplacementsOfAdminIni(const std::string& folder, const std::function<void()>& file) {
  // Non-blocking, so the read loop below ends when no event is left instead of waiting for more.
  platform::UniqueFd watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  // IN_MOVED_TO on the folder reports each file renamed into it, which is how a replacement of
  // Admin.ini shows; -1 when the watch cannot be set.
  if (!watch.valid() || inotify_add_watch(watch.get(), folder.c_str(), IN_MOVED_TO) < 0) return -1;
  file();
  int replacements = 0;
  // Aligned for inotify_event so each record can be read in place, a fixed header followed by len
  // name bytes.
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t got; (got = read(watch.get(), buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Events without a name and renames of other files are not counted.
      if (event->len > 0 && std::string(event->name) == "Admin.ini") ++replacements;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return replacements;
}

// An answer of 2,000 notices: the first UpdateNoticeLimit of them are filed, in one write.
TEST_F(UpdateFetchTest, FilesAtMostTheLimitOfNoticesInOneWrite) {
  std::string answer;
  // 2,000 items, each followed by a separator, far beyond every limit tested.
  for (int i = 0; i < 2000; ++i) answer += "Qel" + std::to_string(i) + "=offer&AMP;";
  // QelZIP is installed, so this item would land in Updates if it were filed; the Updates check
  // below shows it was not.
  answer += "QelZIP=1.1";  // past the limit: not filed either
  struct Case {
    const char* name;
    const char* limit;  // UpdateNoticeLimit, nullptr: missing
    std::size_t filed;
  };
  // A missing limit and a limit of 0 both mean kDefaultUpdateNoticeLimit, 100 notices.
  const Case cases[] = {{"the default", nullptr, kDefaultUpdateNoticeLimit},
                        {"0 is the default", "0", kDefaultUpdateNoticeLimit},
                        {"a limit of 3", "3", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_.WriteFile("install/Admin.ini", kAdminIni);
    platform::RegistryDeleteValue(shared::kVendorRoot, shared::kVendorKey, shared::kUpdateNoticeLimit);
    if (c.limit != nullptr) Switch(shared::kUpdateNoticeLimit, c.limit);
    // Exactly one rename into the folder means every notice went in with one write.
    EXPECT_EQ(ReplacementsOfAdminIni(temp_.Join("install"), [&] { FileUpdateNotices(answer); }), 1);
    const TextList filed = Section("NewComponents");
    ASSERT_EQ(filed.size(), c.filed);
    EXPECT_EQ(filed.front(), "Qel0=offer");
    // With a limit of 3 the last one filed is Qel2=offer, so notices are filed in the order of the
    // answer.
    EXPECT_EQ(filed.back(), "Qel" + std::to_string(c.filed - 1) + "=offer");
    EXPECT_EQ(Section("Updates"), TextList{"QelSMTP=an older notice"});
  }
}

}  // namespace
}  // namespace quarnix::admin
