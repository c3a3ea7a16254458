#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

// Waits, generously, for a file the started program writes.
bool AppearsSoon(const std::string& path) {
  for (int tries = 0; tries < 1200; ++tries) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// PATH for one test, put back after it.
class PathSetting {
 public:
  explicit PathSetting(const std::string& path) : saved_(getenv("PATH")) {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathSetting() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(ShellExecuteOpen, TellsAMissingFileFromAMissingFolder) {
  testing::TempFolder folder;
  folder.WriteFile("file.txt", "x");
  struct Case {
    const char* name;
    std::string target;
    int code;
  };
  const Case cases[] = {
      {"FileDirectlyBelowTheRoot", "/quarnix-no-such-file.htm", kSeErrFileNotFound},
      {"FileInAnExistingFolder", folder.Join("missing.htm"), kSeErrFileNotFound},
      {"FileInTheWorkingFolder", "quarnix-no-such-file.htm", kSeErrFileNotFound},
      {"MissingFolderOnTheWay", folder.Join("none/missing.htm"), kSeErrPathNotFound},
      {"FileOnTheWay", folder.Join("file.txt/missing.htm"), kSeErrPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellExecuteOpen(c.target), c.code) << c.name;
}

// A stand-in opener that records its argument and runs until the test releases it (a minute
// at most), as a browser runs until the user closes it.
class DetachedStartTest : public ::testing::Test {
 protected:
  DetachedStartTest() {
    const std::string script = "#!/bin/sh\necho \"$1\" > '" + folder_.Join("argument") +
                               "'\ni=0\nwhile [ ! -e '" + folder_.Join("release") +
                               "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                               "touch '" + folder_.Join("ended") + "'\n";
    opener_ = folder_.WriteFile("bin/xdg-open", script);
    chmod(opener_.c_str(), 0755);
  }
  ~DetachedStartTest() override {
    folder_.WriteFile("release", "");
    AppearsSoon(folder_.Join("ended"));
  }
  // The opener was started with `argument` and still runs: the call did not wait for it.
  void ExpectStartedAndStillRunning(const char* argument) {
    ASSERT_TRUE(AppearsSoon(folder_.Join("argument")));
    EXPECT_FALSE(std::filesystem::exists(folder_.Join("ended")));
    EXPECT_EQ(folder_.ReadFile("argument"), std::string(argument) + "\n");
  }

  testing::TempFolder folder_;
  std::string opener_;
};

TEST_F(DetachedStartTest, OpeningReturnsWhileTheOpenerRuns) {
  PathSetting path(folder_.Join("bin") + ":/usr/bin:/bin");
  EXPECT_EQ(ShellExecuteOpen("https://example.invalid/page"), kShellExecuteSuccess);
  ExpectStartedAndStillRunning("https://example.invalid/page");
}

TEST_F(DetachedStartTest, WinExecReturnsWhileTheProgramRuns) {
  EXPECT_EQ(WinExec("\"" + opener_ + "\" \"two words\""), kShellExecuteSuccess);
  ExpectStartedAndStillRunning("two words");
}

TEST(ShellExecuteOpen, WithoutAnOpenerThereIsNoAssociation) {
  testing::TempFolder folder;
  PathSetting path(folder.path());
  EXPECT_EQ(ShellExecuteOpen("https://example.invalid/"), kSeErrNoAssociation);
  EXPECT_EQ(WinExec("quarnix-no-such-program x"), kSeErrFileNotFound);
}

}  // namespace
}  // namespace quarnix::platform
