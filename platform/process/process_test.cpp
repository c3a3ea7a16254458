#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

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
  EXPECT_EQ(captured.chunks[0].size(), 256u);
}

TEST(RunProcess, CollectsBothStreamsUntilEveryWriterHasClosed) {
  struct Case {
    const char* name;
    const char* command_line;
    const char* output;
  };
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
    EXPECT_TRUE(captured.chunks.empty()) << c.name;
  }
}

}  // namespace
}  // namespace quarnix::platform
