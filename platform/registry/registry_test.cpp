/*
 * Exercises the registry functions end to end against a real database file in a temporary folder:
 * stored types and bytes, names that match without case but keep their first spelling, deletion
 * rules, error codes, files that are not a registry, processes writing at once, and a connection
 * kept between calls that must notice the file changing under it. Each test gets a fresh
 * TempFolder and a TestRegistry whose path() the tests treat as the registry file, and tests that
 * move QUARNIX_REGISTRY with setenv rely on the path being read at every call. Forked children
 * report only through their exit status, collected with waitpid.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"

namespace quarnix::platform {
namespace {

constexpr RegistryRoot kLm = RegistryRoot::kLocalMachine;

class RegistryTest : public ::testing::Test {
 protected:
  // Queries one value under the local machine root and returns its data, and its type when asked;
  // a failed query is only an EXPECT, so the test goes on with whatever value then holds.
  std::string Read(std::string_view subkey, std::string_view name, std::uint32_t* type = nullptr) {
    RegistryValue value;
    EXPECT_EQ(RegistryQueryValue(kLm, subkey, name, &value), kErrorSuccess);
    if (type != nullptr) *type = value.type;
    return value.data;
  }

  // Declared before registry_, which is built from it, because members are constructed in
  // declaration order; path_ likewise must follow registry_.
  quarnix::testing::TempFolder temp_;
  // The file lies in a folder that does not exist yet: the first write creates it.
  quarnix::testing::TestRegistry registry_{temp_, "registry/registry.db"};
  const std::string path_ = registry_.path();
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytes) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
  };
  // Covers an empty binary value, the largest DWORD, a multi-string with embedded NULs and the
  // unnamed default value; all are written to one key before any is read, so each write must leave
  // the earlier values intact.
  const Case cases[] = {
      {"InstallationPath", kRegSz, StringData("/opt/quarnix")},
      {"Expand", kRegExpandSz, StringData("%PATH%")},
      {"LoginPassword", kRegBinary, std::string("\x41\x42\x00\x43", 4)},
      {"EmptyBinary", kRegBinary, ""},
      {"EnableSentrel", kRegDword, DwordData(4294967295u)},
      {"Multi", kRegMultiSz, std::string("a\0b\0\0", 5)},
      {"", kRegSz, StringData("default value")},
  };
  for (const Case& test : cases) {
    ASSERT_EQ(RegistrySetValue(kLm, "SOFTWARE\\Halvorn\\Quarnix", test.name, test.type, test.data),
              kErrorSuccess)
        << test.name;
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::uint32_t type = 0;
    EXPECT_EQ(Read("SOFTWARE\\Halvorn\\Quarnix", test.name, &type), test.data);
    EXPECT_EQ(type, test.type);
  }
}

TEST_F(RegistryTest, ReplacingAValueChangesTypeAndDataButKeepsItsName) {
  ASSERT_EQ(RegistrySetValue(kLm, "Key", "MailTimer", kRegSz, StringData("x")), kErrorSuccess);
  // Key and value name differ from the first write only in case, so this replaces it: the listing
  // shows a single value that keeps the first spelling but carries the new type and data.
  ASSERT_EQ(RegistrySetValue(kLm, "KEY", "MAILTIMER", kRegDword, DwordData(60)), kErrorSuccess);
  std::vector<RegistryValue> values;
  ASSERT_EQ(RegistryEnumValues(kLm, "key", &values), kErrorSuccess);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "MailTimer");
  EXPECT_EQ(values[0].type, kRegDword);
  std::uint32_t number = 0;
  ASSERT_TRUE(DwordOfData(values[0].data, &number));
  EXPECT_EQ(number, 60u);
}

TEST_F(RegistryTest, KeysCompareWithoutCaseAndKeepTheCaseTheyWereCreatedWith) {
  // The second key's parents are spelled differently and still match the first key's, so the root
  // lists one subkey with the first spelling, and the subkey created second comes first in the
  // listing.
  ASSERT_EQ(RegistryCreateKey(kLm, "SOFTWARE\\Halvorn\\Quarnix\\QelZIP"), kErrorSuccess);
  ASSERT_EQ(RegistryCreateKey(kLm, "software\\HALVORN\\quarnix\\QelSMTP"), kErrorSuccess);
  EXPECT_EQ(RegistryKeyExists(kLm, "Software\\halvorn\\QUARNIX\\qelzip"), kErrorSuccess);
  std::vector<std::string> names;
  ASSERT_EQ(RegistryEnumSubkeys(kLm, "", &names), kErrorSuccess);
  EXPECT_EQ(names, std::vector<std::string>({"SOFTWARE"}));
  ASSERT_EQ(RegistryEnumSubkeys(kLm, "SOFTWARE\\Halvorn\\Quarnix", &names), kErrorSuccess);
  EXPECT_EQ(names, std::vector<std::string>({"QelSMTP", "QelZIP"}));
  // The same path below another root is another key.
  EXPECT_EQ(RegistryKeyExists(RegistryRoot::kCurrentUser, "SOFTWARE"), kErrorFileNotFound);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreErrorTwoAndNullRootsErrorSix) {
  ASSERT_EQ(RegistrySetValue(kLm, "A", "Present", kRegSz, StringData("x")), kErrorSuccess);
  RegistryValue value;
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "Absent", &value), kErrorFileNotFound);
  EXPECT_EQ(RegistryQueryValue(kLm, "B", "Present", &value), kErrorFileNotFound);
  EXPECT_EQ(RegistryDeleteValue(kLm, "A", "Absent"), kErrorFileNotFound);
  EXPECT_EQ(RegistryDeleteValue(kLm, "B", "Present"), kErrorFileNotFound);
  EXPECT_EQ(RegistryDeleteKey(kLm, "B"), kErrorFileNotFound);
  EXPECT_EQ(RegistryDeleteTree(kLm, "B"), kErrorFileNotFound);
  std::vector<std::string> names;
  EXPECT_EQ(RegistryEnumSubkeys(kLm, "B", &names), kErrorFileNotFound);

  // Root kNone and a value outside the enumeration, cast from 42, give invalid handle; a leading
  // backslash is refused by the path parser with bad path name.
  EXPECT_EQ(RegistryQueryValue(RegistryRoot::kNone, "A", "Present", &value), kErrorInvalidHandle);
  EXPECT_EQ(RegistrySetValue(RegistryRoot::kNone, "A", "x", kRegSz, ""), kErrorInvalidHandle);
  EXPECT_EQ(RegistryCreateKey(static_cast<RegistryRoot>(42), "A"), kErrorInvalidHandle);
  EXPECT_EQ(RegistryCreateKey(kLm, "\\A"), kErrorBadPathName);
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysIsRefusedButATreeGoesWhole) {
  ASSERT_EQ(RegistrySetValue(kLm, "CLSID\\{1}\\InprocServer32", "", kRegSz, StringData("a.so")),
            kErrorSuccess);
  ASSERT_EQ(RegistrySetValue(kLm, "CLSID\\{1}", "", kRegSz, StringData("ZIP Class")),
            kErrorSuccess);
  // A sibling whose name merely starts with the deleted key's name stays.
  ASSERT_EQ(RegistrySetValue(kLm, "CLSID\\{1}x", "", kRegSz, StringData("other")), kErrorSuccess);

  // A key with a subkey cannot be deleted alone and stays intact; the root cannot be deleted
  // either way.
  EXPECT_EQ(RegistryDeleteKey(kLm, "CLSID\\{1}"), kErrorAccessDenied);
  EXPECT_EQ(RegistryKeyExists(kLm, "CLSID\\{1}\\InprocServer32"), kErrorSuccess);
  EXPECT_EQ(RegistryDeleteKey(kLm, ""), kErrorAccessDenied);
  EXPECT_EQ(RegistryDeleteTree(kLm, ""), kErrorAccessDenied);

  // The tree is named in lower case and still found; it goes with its subkey, while the sibling
  // "{1}x", whose folded path begins with "clsid\{1}", survives, so removal matches whole names
  // and not a text prefix.
  EXPECT_EQ(RegistryDeleteTree(kLm, "clsid\\{1}"), kErrorSuccess);
  EXPECT_EQ(RegistryKeyExists(kLm, "CLSID\\{1}"), kErrorFileNotFound);
  EXPECT_EQ(RegistryKeyExists(kLm, "CLSID\\{1}\\InprocServer32"), kErrorFileNotFound);
  EXPECT_EQ(Read("CLSID\\{1}x", ""), StringData("other"));

  // Recreated, the key starts without the old values.
  ASSERT_EQ(RegistryCreateKey(kLm, "CLSID\\{1}"), kErrorSuccess);
  std::vector<RegistryValue> values;
  // The old values did not come back with the recreated key.
  ASSERT_EQ(RegistryEnumValues(kLm, "CLSID\\{1}", &values), kErrorSuccess);
  EXPECT_TRUE(values.empty());

  EXPECT_EQ(RegistryDeleteKey(kLm, "CLSID\\{1}x"), kErrorSuccess);
  EXPECT_EQ(RegistryKeyExists(kLm, "CLSID\\{1}x"), kErrorFileNotFound);
}

TEST_F(RegistryTest, ValuesAreListedInTheOrderTheyWereWritten) {
  // Written in an unsorted order with the empty name in the middle; deleting "ALPHA" under "k"
  // removes "Alpha" by a match without case, and the rest keep their write order.
  for (const char* name : {"Zeta", "Alpha", "", "Mid"}) {
    ASSERT_EQ(RegistrySetValue(kLm, "K", name, kRegDword, DwordData(1)), kErrorSuccess);
  }
  ASSERT_EQ(RegistryDeleteValue(kLm, "k", "ALPHA"), kErrorSuccess);
  std::vector<RegistryValue> values;
  ASSERT_EQ(RegistryEnumValues(kLm, "K", &values), kErrorSuccess);
  std::vector<std::string> names;
  for (const RegistryValue& value : values) names.push_back(value.name);
  EXPECT_EQ(names, std::vector<std::string>({"Zeta", "", "Mid"}));
}

TEST_F(RegistryTest, ReadingCreatesNothingAndTheFirstWriteCreatesTheFolder) {
  RegistryValue value;
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "B", &value), kErrorFileNotFound);
  EXPECT_EQ(RegistryKeyExists(kLm, ""), kErrorSuccess);
  // Prefilled so the test shows enumeration clears the output vector rather than appending to it.
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(RegistryEnumSubkeys(kLm, "", &names), kErrorSuccess);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(std::filesystem::exists(path_));

  ASSERT_EQ(RegistryCreateKey(kLm, "A"), kErrorSuccess);
  EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(RegistryTest, TheFileIsChosenAfreshAtEveryCall) {
  // The value lands in the default file; once QUARNIX_REGISTRY points elsewhere the same query
  // finds nothing and the write goes to the other file, and pointing back finds the first value
  // untouched.
  ASSERT_EQ(RegistrySetValue(kLm, "A", "V", kRegSz, StringData("first")), kErrorSuccess);
  const std::string other = temp_.Join("other.db");
  setenv("QUARNIX_REGISTRY", other.c_str(), 1);
  RegistryValue value;
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorFileNotFound);
  ASSERT_EQ(RegistrySetValue(kLm, "A", "V", kRegSz, StringData("second")), kErrorSuccess);
  setenv("QUARNIX_REGISTRY", path_.c_str(), 1);
  EXPECT_EQ(Read("A", "V"), StringData("first"));
}

// Runs `work` in a child process; the child's exit status tells whether it returned true.
pid_t ForkChild(const std::function<bool()>& work) {
  // _exit ends the child without running exit handlers or static destructors and without flushing
  // stdio buffers copied from the parent; a failed fork returns -1, which callers assert against.
  const pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  return pid;
}

bool ChildSucceeded(pid_t pid) {
  int status = 0;
  // The pid > 0 check keeps a failed fork's -1 from reaching waitpid, where -1 would wait for any
  // child; only a normal exit with status 0 counts.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child's registry call, with its result on standard error when it fails.
bool Succeeds(int code, const char* call) {
  // A child's gtest expectations never reach the parent, so failures are printed here and folded
  // into the exit status.
  if (code != kErrorSuccess) std::fprintf(stderr, "%s gave %d\n", call, code);
  return code == kErrorSuccess;
}

// Every operation on a file that is not the registry's fails with 1009 and leaves it untouched.
void ExpectCorruptAndUntouched(const std::string& path) {
  // Size and modification time are taken before and compared after all nine calls, the five writes
  // included, to show that none of them wrote the file.
  const auto size = std::filesystem::file_size(path);
  const auto time = std::filesystem::last_write_time(path);
  RegistryValue value;
  std::vector<std::string> names;
  std::vector<RegistryValue> values;
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorBadDb);
  EXPECT_EQ(RegistryKeyExists(kLm, "A"), kErrorBadDb);
  EXPECT_EQ(RegistrySetValue(kLm, "A", "V", kRegSz, StringData("x")), kErrorBadDb);
  EXPECT_EQ(RegistryCreateKey(kLm, "A"), kErrorBadDb);
  EXPECT_EQ(RegistryDeleteKey(kLm, "A"), kErrorBadDb);
  EXPECT_EQ(RegistryDeleteTree(kLm, "A"), kErrorBadDb);
  EXPECT_EQ(RegistryDeleteValue(kLm, "A", "V"), kErrorBadDb);
  EXPECT_EQ(RegistryEnumSubkeys(kLm, "", &names), kErrorBadDb);
  EXPECT_EQ(RegistryEnumValues(kLm, "", &values), kErrorBadDb);
  EXPECT_EQ(std::filesystem::file_size(path), size);
  EXPECT_EQ(std::filesystem::last_write_time(path), time);
}

TEST_F(RegistryTest, AGarbageFileIsCorruptAndNeverOverwritten) {
  // A file of 5000 identical bytes; besides the size and time checks, its content is compared byte
  // for byte afterwards.
  const std::string garbage(5000, '\x5a');
  temp_.WriteFile("registry/registry.db", garbage);
  ExpectCorruptAndUntouched(path_);
  EXPECT_EQ(temp_.ReadFile("registry/registry.db"), garbage);
}

TEST_F(RegistryTest, SomeoneElsesDatabaseIsCorruptAndNeverOverwritten) {
  // A well-formed SQLite database whose only table is not the registry's; the unchanged size and
  // time show no operation added tables to it.
  std::filesystem::create_directories(temp_.Join("registry"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mail(id INTEGER)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ExpectCorruptAndUntouched(path_);
}

TEST_F(RegistryTest, AFileThatCannotBeOpenedIsCorrupt) {
  temp_.WriteFile("plain", "a file, not a folder");
  // A folder in place of the file, and a path below a file.
  for (const std::string& path : {path_, temp_.Join("plain/registry.db")}) {
    SCOPED_TRACE(path);
    std::filesystem::create_directories(path_);
    setenv("QUARNIX_REGISTRY", path.c_str(), 1);
    RegistryValue value;
    EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorBadDb);
    EXPECT_EQ(RegistryKeyExists(kLm, ""), kErrorBadDb);
    EXPECT_EQ(RegistryCreateKey(kLm, "A"), kErrorBadDb);
  }
  // Failing to open a path below it left the plain file as it was.
  EXPECT_EQ(temp_.ReadFile("plain"), "a file, not a folder");
}

TEST_F(RegistryTest, AnEmptyFileIsAnEmptyRegistry) {
  // A zero-length file reads as an empty registry rather than a damaged one, and the first write
  // creates the tables in it.
  temp_.WriteFile("registry/registry.db", "");
  std::vector<std::string> names;
  EXPECT_EQ(RegistryEnumSubkeys(kLm, "", &names), kErrorSuccess);
  RegistryValue value;
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorFileNotFound);
  ASSERT_EQ(RegistrySetValue(kLm, "A", "V", kRegDword, DwordData(7)), kErrorSuccess);
  EXPECT_EQ(Read("A", "V"), DwordData(7));
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrite) {
  // Four processes each write 25 values under their own key and, after each, a per-process value
  // under the shared parent, all in the same file at once.
  constexpr int kProcesses = 4;
  constexpr int kWritesEach = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(ForkChild([p] {
      bool all = true;
      for (int i = 0; i < kWritesEach; ++i) {
        const std::string key = "Shared\\P" + std::to_string(p);
        all &= Succeeds(RegistrySetValue(kLm, key, "V" + std::to_string(i), kRegDword,
                                         DwordData(p * 1000 + i)),
                        "RegistrySetValue");
        all &= Succeeds(RegistrySetValue(kLm, "Shared", "Last" + std::to_string(p), kRegDword,
                                         DwordData(i)),
                        "RegistrySetValue");
      }
      return all;
    }));
    ASSERT_NE(children.back(), -1);
  }
  for (pid_t pid : children) EXPECT_TRUE(ChildSucceeded(pid));
  // Each of the 100 values must hold p * 1000 + i, for example 3024 for process 3, write 24, and
  // each Last value the final index, 24.
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kWritesEach; ++i) {
      EXPECT_EQ(Read("Shared\\P" + std::to_string(p), "V" + std::to_string(i)),
                DwordData(p * 1000 + i));
    }
    EXPECT_EQ(Read("Shared", "Last" + std::to_string(p)), DwordData(kWritesEach - 1));
  }
}

// An update sees the key's values and stores its changes, additions and removals; one that
// declines writes nothing.
TEST_F(RegistryTest, AnUpdateChangesAddsAndRemovesValuesInOneGo) {
  ASSERT_EQ(RegistrySetValue(kLm, "Upd", "Keep", kRegSz, StringData("k")), kErrorSuccess);
  ASSERT_EQ(RegistrySetValue(kLm, "Upd", "Change", kRegSz, StringData("old")), kErrorSuccess);
  ASSERT_EQ(RegistrySetValue(kLm, "Upd", "Gone", kRegSz, StringData("g")), kErrorSuccess);
  std::vector<std::string> seen;
  // The callback receives the key's values in write order, so index 1 is Change and index 2 is
  // Gone; it retypes one, erases one and appends one, and returning true stores the list.
  ASSERT_EQ(RegistryUpdateValues(kLm, "Upd", [&](std::vector<RegistryValue>* values) {
              for (const RegistryValue& value : *values) seen.push_back(value.name);
              (*values)[1].data = DwordData(7);
              (*values)[1].type = kRegDword;
              values->erase(values->begin() + 2);
              values->push_back({"New", kRegSz, StringData("n")});
              return true;
            }),
            kErrorSuccess);
  EXPECT_EQ(seen, (std::vector<std::string>{"Keep", "Change", "Gone"}));
  std::uint32_t type = 0;
  EXPECT_EQ(Read("Upd", "change", &type), DwordData(7));
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(Read("Upd", "Keep"), StringData("k"));
  EXPECT_EQ(Read("Upd", "New"), StringData("n"));
  RegistryValue value;
  EXPECT_EQ(RegistryQueryValue(kLm, "Upd", "Gone", &value), kErrorFileNotFound);

  // Returning false discards the cleared list, so Keep is still there afterwards.
  ASSERT_EQ(RegistryUpdateValues(kLm, "Upd", [](std::vector<RegistryValue>* values) {
              values->clear();
              return false;
            }),
            kErrorSuccess);
  EXPECT_EQ(Read("Upd", "Keep"), StringData("k"));
  // A missing key is created, as by a write.
  ASSERT_EQ(RegistryUpdateValues(kLm, "Upd\\Fresh", [](std::vector<RegistryValue>* values) {
              EXPECT_TRUE(values->empty());
              values->push_back({"A", kRegDword, DwordData(1)});
              return true;
            }),
            kErrorSuccess);
  EXPECT_EQ(Read("Upd\\Fresh", "A"), DwordData(1));
}

// Processes counting in one value at once: the read and the write of each update are one
// transaction, so no increment is lost between them.
TEST_F(RegistryTest, ConcurrentUpdatesLoseNoIncrement) {
  // Four processes add 1 to one DWORD 25 times each; the count ends at 100 only if no two updates
  // read the same old value.
  constexpr int kProcesses = 4;
  constexpr int kIncrementsEach = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(ForkChild([] {
      bool all = true;
      for (int i = 0; i < kIncrementsEach; ++i) {
        all &= Succeeds(RegistryUpdateValues(kLm, "Counter", [](std::vector<RegistryValue>* values) {
                          std::uint32_t count = 0;
                          // The very first update finds the key empty and seeds Count at 0, which
                          // the lines below raise to 1.
                          if (values->empty()) {
                            values->push_back({"Count", kRegDword, DwordData(0)});
                          }
                          DwordOfData(values->front().data, &count);
                          values->front().data = DwordData(count + 1);
                          return true;
                        }),
                        "RegistryUpdateValues");
      }
      return all;
    }));
    ASSERT_NE(children.back(), -1);
  }
  for (pid_t pid : children) EXPECT_TRUE(ChildSucceeded(pid));
  EXPECT_EQ(Read("Counter", "Count"), DwordData(kProcesses * kIncrementsEach));
}

// Processes that all find no registry file at the same moment create it together: none fails
// or takes the file half made by another for a damaged one, and every write is there after.
TEST_F(RegistryTest, ProcessesCreatingTheRegistryAtOnceAllSucceed) {
  constexpr int kRounds = 10;
  constexpr int kWriters = 3;
  // Each round uses a new folder roundN, so every round starts with no file at all and three
  // writers and one reader race to create and read it.
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string path = temp_.Join("round" + std::to_string(round) + "/registry.db");
    setenv("QUARNIX_REGISTRY", path.c_str(), 1);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    // Every child waits for the end of the pipe, so they all start at once.
    const auto after_start = [&start](const std::function<bool()>& work) {
      return [&start, work] {
        close(start[1]);
        char byte = 0;
        return read(start[0], &byte, 1) == 0 && work();
      };
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kWriters; ++p) {
      children.push_back(ForkChild(after_start([p] {
        return Succeeds(RegistrySetValue(kLm, "K", "V" + std::to_string(p), kRegDword,
                                         DwordData(p)),
                        "RegistrySetValue");
      })));
    }
    children.push_back(ForkChild(after_start([] {
      RegistryValue value;
      const int code = RegistryQueryValue(kLm, "K", "V0", &value);
      // The reader may run before any writer has committed, so a missing value is accepted; any
      // other failure, such as 1009 for a half-made file, fails the round.
      return code == kErrorFileNotFound || Succeeds(code, "RegistryQueryValue");
    })));
    // Closing both ends only after every fork releases all children together.
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
      ASSERT_NE(pid, -1);
      EXPECT_TRUE(ChildSucceeded(pid));
    }
    for (int p = 0; p < kWriters; ++p) EXPECT_EQ(Read("K", "V" + std::to_string(p)), DwordData(p));
  }
}

// Another connection's read transaction, open until destroyed: while it lasts, no write can be
// moved from the log into the file, so the file itself stays exactly as it was.
class OpenReadTransaction {
 public:
  explicit OpenReadTransaction(const std::string& path) {
    // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a constructor.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    // BEGIN alone takes no lock yet; the SELECT reads the table and so starts the read transaction
    // that lasts until the destructor commits.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM registry_values;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
  }
  ~OpenReadTransaction() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  OpenReadTransaction(const OpenReadTransaction&) = delete;
  OpenReadTransaction& operator=(const OpenReadTransaction&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

// A connection kept between calls must neither hide another process's write nor keep serving a
// file that was replaced, rewritten or deleted since.
TEST_F(RegistryTest, AConnectionKeptBetweenCallsSeesEveryChangeOfTheFile) {
  // The other process is forked first: forking closes the connection this one keeps.
  int go[2];
  // The pipe holds the child back until the parent closes go[1], which happens while the other
  // connection's read transaction is open, so the child's write of 2 reaches only the log.
  ASSERT_EQ(pipe(go), 0);
  const pid_t writer = ForkChild([&go] {
    close(go[1]);
    char byte = 0;
    return read(go[0], &byte, 1) == 0 &&
           Succeeds(RegistrySetValue(kLm, "A", "V", kRegDword, DwordData(2)), "RegistrySetValue");
  });
  close(go[0]);
  ASSERT_EQ(RegistrySetValue(kLm, "A", "V", kRegDword, DwordData(1)), kErrorSuccess);
  EXPECT_EQ(Read("A", "V"), DwordData(1));
  {
    const OpenReadTransaction reader(path_);
    close(go[1]);
    ASSERT_TRUE(ChildSucceeded(writer));
    // Read through the connection this thread has kept since its write of 1, which must still see
    // the child's 2.
    EXPECT_EQ(Read("A", "V"), DwordData(2));
  }

  // Replaced by another registry file, which another thread writes so that this thread's
  // connection stays open on the file it replaces.
  const std::string other = temp_.Join("other.db");
  setenv("QUARNIX_REGISTRY", other.c_str(), 1);
  std::thread([] {
    EXPECT_EQ(RegistrySetValue(kLm, "A", "V", kRegDword, DwordData(3)), kErrorSuccess);
  }).join();
  setenv("QUARNIX_REGISTRY", path_.c_str(), 1);
  // The replaced file's log and shared-memory files are removed before the rename, so none remain
  // beside the file that replaces it.
  std::filesystem::remove(path_ + "-wal");
  std::filesystem::remove(path_ + "-shm");
  std::filesystem::rename(other, path_);
  // The kept connection's file was replaced by rename, so the read must reach the new file's 3.
  EXPECT_EQ(Read("A", "V"), DwordData(3));

  // Rewritten in place with garbage of the same size and given back its modification time, so
  // that nothing in the file's metadata tells.
  const auto size = std::filesystem::file_size(path_);
  const auto time = std::filesystem::last_write_time(path_);
  const std::string garbage(size, '\x42');
  temp_.WriteFile("registry/registry.db", garbage);
  std::filesystem::last_write_time(path_, time);
  RegistryValue value;
  // Both the read and the write report 1009, and the write leaves the garbage bytes as they were.
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorBadDb);
  EXPECT_EQ(RegistrySetValue(kLm, "A", "V", kRegDword, DwordData(4)), kErrorBadDb);
  EXPECT_EQ(temp_.ReadFile("registry/registry.db"), garbage);

  // Deleted: an empty registry again, which the next write creates anew.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  // With the file gone the read finds an empty registry, not an error; the write then creates a
  // new file that holds only W.
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorFileNotFound);
  ASSERT_EQ(RegistrySetValue(kLm, "A", "W", kRegDword, DwordData(5)), kErrorSuccess);
  EXPECT_EQ(RegistryQueryValue(kLm, "A", "V", &value), kErrorFileNotFound);
  EXPECT_EQ(Read("A", "W"), DwordData(5));
}

TEST(RegistryRootTest, OnlyTheSevenFullNamesAreRoots) {
  // Names match without case but must be complete; the short form HKLM and the empty string give
  // kNone, whose name is the empty string.
  EXPECT_EQ(RegistryRootFromName("HKEY_LOCAL_MACHINE"), RegistryRoot::kLocalMachine);
  EXPECT_EQ(RegistryRootFromName("hkey_classes_root"), RegistryRoot::kClassesRoot);
  EXPECT_EQ(RegistryRootFromName("HKEY_DYN_DATA"), RegistryRoot::kDynData);
  EXPECT_EQ(RegistryRootFromName("HKLM"), RegistryRoot::kNone);
  EXPECT_EQ(RegistryRootFromName(""), RegistryRoot::kNone);
  EXPECT_EQ(RegistryRootName(RegistryRoot::kCurrentUser), "HKEY_CURRENT_USER");
  EXPECT_EQ(RegistryRootName(RegistryRoot::kNone), "");
}

TEST(RegistryDataTest, DwordsAreFourLittleEndianBytes) {
  // 0x01020304 is stored lowest byte first, as 04 03 02 01; four bytes of ff read back as
  // 4294967295, a three-byte string is refused, and string data ends at its first NUL, so AB, NUL,
  // C gives AB.
  EXPECT_EQ(DwordData(0x01020304u), std::string("\x04\x03\x02\x01", 4));
  std::uint32_t value = 0;
  EXPECT_TRUE(DwordOfData(std::string("\xff\xff\xff\xff", 4), &value));
  EXPECT_EQ(value, 4294967295u);
  EXPECT_FALSE(DwordOfData("abc", &value));
  EXPECT_EQ(TextOfStringData(std::string("AB\0C", 4)), "AB");
}

}  // namespace
}  // namespace quarnix::platform
