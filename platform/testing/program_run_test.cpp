/*
 * Checks RunProgram and ShellWords through a real shell. Quoting must keep awkward words intact,
 * and the exit status, standard output and standard error must come back separately.
 */
#include "platform/testing/program_run.h"

#include <gtest/gtest.h>

namespace quarnix::testing {
namespace {

TEST(ProgramRunTest, QuotedWordsReachTheProgramUnchanged) {
  TempFolder folder;
  // Each word exercises one quoting hazard: a space, a single quote, a variable, a double quote,
  // an empty word and a glob.
  const std::vector<std::string> words = {"plain", "with space", "it's", "$HOME", "a\"b", "", "*"};
  const ProgramOutcome outcome = RunProgram(folder, "printf '[%s]' " + ShellWords(words));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "[plain][with space][it's][$HOME][a\"b][][*]");
}

TEST(ProgramRunTest, KeepsTheStatusAndBothStreamsApart) {
  TempFolder folder;
  const ProgramOutcome outcome = RunProgram(folder, "echo out; echo err >&2; exit 3");
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out, "out\n");
  EXPECT_EQ(outcome.err, "err\n");
  // Standard input is empty: a program that reads it is not left waiting.
  EXPECT_EQ(RunProgram(folder, "cat").out, "");
}

}  // namespace
}  // namespace quarnix::testing
