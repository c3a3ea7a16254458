/*
 * Runs RunProcess and RunProgram on real shell commands and checks chunking, the joining of both
 * streams, start failures, large output, a child that outlives its output, and the quiet limit.
 * Capture keeps each chunk the runner passes. ChildTest reads back the pid that a shell script
 * wrote into its temp folder, so a test can check whether that process still runs and can end it.
 */
#include "platform/process/process.h"
#include "platform/process/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <string>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

// Chunks are kept apart so that tests can check their sizes as well as the joined text.
struct Captured {
  std::vector<std::string> chunks;
  std::string Text() const {
    std::string text;
    for (const std::string& chunk : chunks) text += chunk;
    return text;
  }
};

ProcessOutcome Capture(const char* command_line, Captured* captured) {
  return RunProcess(command_line,
                    [captured](std::string_view chunk) { captured->chunks.emplace_back(chunk); });
}

TEST(RunProcess, ReadsOutputInChunksOfAtMost256Bytes) {
  Captured captured;
  const ProcessOutcome outcome = Capture("printf %0300d 0", &captured);
  EXPECT_EQ(outcome.code, kErrorSuccess);
  EXPECT_EQ(captured.Text(), std::string(300, '0'));
  // One 300-byte write arrives whole in the pipe, so the reads are 256 and 44 bytes.
  ASSERT_EQ(captured.chunks.size(), 2u);
  // 256 is the runner's read size, and the second read brings the remaining 44 bytes.
  EXPECT_EQ(captured.chunks[0].size(), 256u);
}

TEST(RunProcess, CollectsBothStreamsUntilEveryWriterHasClosed) {
  struct Case {
    const char* name;
    const char* command_line;
    const char* output;
  };
  // cat reads the empty, already closed input and exits at once. The grandchild row passes only if
  // the runner waits for the last writer to close, not for the shell to exit. Exit 3 still gives
  // kErrorSuccess, because the runner reports only failures of its own calls.
  const Case cases[] = {
      {"standard error joins standard output", "sh -c \"echo out; echo err >&2\"", "out\nerr\n"},
      {"arguments arrive unsplit", "printf \"[%s]\" \"a b\" c", "[a b][c]"},
      {"input is an empty stream", "cat", ""},
      {"a grandchild keeps the pipe open", "sh -c \"(sleep 0.2; echo late) &\"", "late\n"},
      {"a failing command is no failure of the runner", "sh -c \"echo no; exit 3\"", "no\n"},
  };
  for (const Case& c : cases) {
    Captured captured;
    EXPECT_EQ(Capture(c.command_line, &captured).code, kErrorSuccess) << c.name;
    EXPECT_EQ(captured.Text(), c.output) << c.name;
  }
}

TEST(RunProcess, ReportsAProgramThatCannotStart) {
  quarnix::testing::TempFolder folder;
  const std::string not_executable = folder.WriteFile("plain.txt", "text");
  const std::string not_a_program = folder.WriteFile("script", "no interpreter line");
  // A mode 0755 file with no interpreter line fails to start with a bad-format code. plain.txt is
  // never made executable, so it gives access denied.
  ASSERT_EQ(::chmod(not_a_program.c_str(), 0755), 0);
  struct Case {
    const char* name;
    const char* command_line;
    int code;
  };
  const Case cases[] = {
      {"missing program", "quarnix-no-such-program -x", kErrorFileNotFound},
      {"missing path", "/nowhere/program", kErrorFileNotFound},
      {"empty command line", "", kErrorFileNotFound},
      {"no execute permission", not_executable.c_str(), kErrorAccessDenied},
      {"not a program", not_a_program.c_str(), kErrorBadExeFormat},
  };
  for (const Case& c : cases) {
    Captured captured;
    const ProcessOutcome outcome = Capture(c.command_line, &captured);
    EXPECT_EQ(outcome.code, c.code) << c.name;
    EXPECT_STREQ(outcome.failed_call, "CreateProcess") << c.name;
    // Each failure comes from the spawn itself, before any output could arrive.
    EXPECT_TRUE(captured.chunks.empty()) << c.name;
  }
}


TEST(RunProcess, MegabytesOnBothStreamsArriveWhole) {
  Captured captured;
  const ProcessOutcome outcome = Capture(
      "sh -c \"head -c 3000000 /dev/zero | tr '\\0' a; head -c 2000000 /dev/zero | tr '\\0' b >&2\"",
      &captured);
  EXPECT_EQ(outcome.code, kErrorSuccess);
  const std::string text = captured.Text();
  // All the a's precede all the b's because the shell runs the two pipelines one after the other.
  EXPECT_EQ(text, std::string(3000000, 'a') + std::string(2000000, 'b'));
  // The same Captured is reused, so this checks that the earlier 5000000 bytes stay exactly as
  // they were.
  EXPECT_EQ(Capture("true", &captured).code, kErrorSuccess);
  EXPECT_EQ(captured.Text(), text);  // a silent child adds nothing
}

// The process a shell script started, by the pid it wrote; zombies count as gone.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, name, state;
  // Reads the first three fields of /proc/<pid>/stat, where the third is the state letter.
  return stat >> pid_field >> name >> state && state != "Z";
}

// Signal 0 only tests existence, and a zombie still exists. This therefore turns false only after
// the process has been reaped.
bool Exists(pid_t pid) { return ::kill(pid, 0) == 0; }

// Waits (bounded) for a condition that another process brings about.
template <typename Condition>
bool Eventually(Condition condition) {
  // There are 400 tries 25 ms apart, about 10 s in all, and then one last check.
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return condition();
}

class ChildTest : public ::testing::Test {
 protected:
  pid_t ChildPid() {
    pid_t pid = 0;
    // The pid stays 0 when the file is missing or unreadable, which ASSERT_GT then catches.
    std::ifstream(folder_.Join("pid")) >> pid;
    return pid;
  }
  quarnix::testing::TempFolder folder_;
};

// A service program that closes its streams and stays: the runner returns at the end of its
// output while it still runs, and reaps it once it ends.
TEST_F(ChildTest, ReturnsAtTheEndOfOutputWithoutWaitingForTheChild) {
  const std::string release = folder_.Join("release");
  // $$ is the shell's own pid. exec >&- 2>&- closes the shell's copies of the pipe, so the runner
  // sees the output end while the loop polls for the release file every 50 ms.
  const std::string command = "sh -c \"echo $$ >'" + folder_.Join("pid") +
                              "'; echo bye; exec >&- 2>&-; while [ ! -e '" + release +
                              "' ]; do sleep 0.05; done\"";
  Captured captured;
  EXPECT_EQ(Capture(command.c_str(), &captured).code, kErrorSuccess);
  EXPECT_EQ(captured.Text(), "bye\n");
  const pid_t pid = ChildPid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(Running(pid));
  folder_.WriteFile("release", "");
  // Only the runner's own reaping removes the zombie, so a failure here means the child was left
  // unreaped.
  EXPECT_TRUE(Eventually([&] { return !Exists(pid); })) << "the ended child is never reaped";
}

// A child that keeps its output open and hangs: the output counts as ended once it has been
// silent for the quiet limit.
TEST_F(ChildTest, SilentOutputHeldOpenEndsAfterTheQuietLimit) {
  ::setenv("QUARNIX_COMMAND_QUIET_SECONDS", "1", 1);
  // exec sleep keeps the same pid and holds the pipe open in silence. With a 1 s limit, the runner
  // returns about a second after "start".
  const std::string command =
      "sh -c \"echo $$ >'" + folder_.Join("pid") + "'; echo start; exec sleep 600\"";
  Captured captured;
  const ProcessOutcome outcome = Capture(command.c_str(), &captured);
  ::unsetenv("QUARNIX_COMMAND_QUIET_SECONDS");
  EXPECT_EQ(outcome.code, kErrorSuccess);
  EXPECT_EQ(captured.Text(), "start\n");
  const pid_t pid = ChildPid();
  ASSERT_GT(pid, 0);
  // Running treats a zombie as gone, so true here means the shell is still alive, now as sleep.
  EXPECT_TRUE(Running(pid));
  ::kill(pid, SIGTERM);
  // SIGTERM ends the sleep, and the runner's reaping thread then clears the process away.
  EXPECT_TRUE(Eventually([&] { return !Exists(pid); }));
}

}  // namespace
}  // namespace quarnix::platform

namespace quarnix::platform {
namespace {

TEST(RunProgram, WaitsForTheProgramAndGivesItsExitStatusAndOutput) {
  struct Case {
    const char* command_line;
    int code;
    int exit_status;
    const char* output;
  };
  // kill -9 ends the shell by a signal, so exit_status stays -1. A program that cannot start also
  // leaves -1 and returns its start error.
  const Case cases[] = {
      {"sh -c \"echo out; echo err >&2; exit 3\"", kErrorSuccess, 3, "out\nerr\n"},
      {"true", kErrorSuccess, 0, ""},
      {"sh -c \"kill -9 $$\"", kErrorSuccess, -1, ""},
      {"cat", kErrorSuccess, 0, ""},  // input is /dev/null
      {"quarnix-no-such-program", kErrorFileNotFound, -1, ""},
  };
  for (const Case& c : cases) {
    std::string output;
    // exit_status starts at 7, so each row shows that RunProgram sets the value itself.
    int exit_status = 7;
    EXPECT_EQ(RunProgram(c.command_line, &output, &exit_status), c.code) << c.command_line;
    EXPECT_EQ(exit_status, c.exit_status) << c.command_line;
    EXPECT_EQ(output, c.output) << c.command_line;
  }
}

}  // namespace
}  // namespace quarnix::platform
