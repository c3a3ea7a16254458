/*
 * Tests the helpers against a temporary folder and real child processes. They cover error texts
 * for known, unknown and negative codes, and existence checks for files, folders, wildcards and
 * edge paths. They also cover whole-file reads and writes around a zero byte and a missing parent
 * folder, and the runner's collected output, early return and start failure.
 */
#include "shared/system_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"

namespace quarnix::shared {
namespace {

TEST(SystemHelpers, ErrorText) {
  // A known code's text ends in "\r\n"; the fallback text for unknown or negative codes does not.
  EXPECT_EQ(SystemHelpers::ErrorText(2), "The system cannot find the file specified.\r\n");
  EXPECT_EQ(SystemHelpers::ErrorText(987654),
            "The system cannot find error message for error number 987654");
  EXPECT_EQ(SystemHelpers::ErrorText(-5), "The system cannot find error message for error number -5");
}

TEST(SystemHelpers, FileAndFolderExistence) {
  quarnix::testing::TempFolder folder;
  // Creating the file also creates the Admin folder, so "Admin" is found both by the plain search
  // and as a folder.
  folder.WriteFile("Admin/index.asp", "<% %>");
  struct Case {
    std::string path;
    bool file_exists;
    bool folder_exists;
  };
  // With a trailing slash the plain search finds nothing, yet FolderExists still answers true; a
  // pattern such as "*.asp" counts as a file.
  const Case cases[] = {
      {folder.Join("Admin"), true, true},
      {folder.Join("Admin/"), false, true},
      {folder.Join("Admin//"), false, true},
      {folder.Join("Admin/index.asp"), true, false},
      {folder.Join("Admin/*.asp"), true, false},
      {folder.Join("Missing"), false, false},
      {"/", false, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemHelpers::FileExists(c.path), c.file_exists) << c.path;
    EXPECT_EQ(SystemHelpers::FolderExists(c.path), c.folder_exists) << c.path;
  }
}

TEST(SystemHelpers, ReadWholeFile) {
  quarnix::testing::TempFolder folder;
  std::string content = "unchanged";
  EXPECT_EQ(SystemHelpers::ReadWholeFile(folder.Join("missing.htm"), &content), "");
  EXPECT_EQ(content, "unchanged");
  // A folder passes FileExists but cannot be read as bytes, so the error text comes back and
  // content stays.
  EXPECT_EQ(SystemHelpers::ReadWholeFile(folder.path(), &content), "Access is denied.\r\n");
  EXPECT_EQ(content, "unchanged");
  EXPECT_EQ(SystemHelpers::ReadWholeFile(folder.WriteFile("empty.htm", ""), &content), "");
  EXPECT_EQ(content, "");
  // The length 13 keeps the zero byte and "tail" in the file; the read stops at the zero and
  // yields 8 bytes.
  const std::string page = folder.WriteFile("page.htm", std::string("<html>\r\n\0tail", 13));
  EXPECT_EQ(SystemHelpers::ReadWholeFile(page, &content), "");
  EXPECT_EQ(content, "<html>\r\n");
}

TEST(SystemHelpers, WriteWholeFileReplacesEverything) {
  quarnix::testing::TempFolder folder;
  const std::string page = folder.WriteFile("index.htm", "a long old content with a tail");
  EXPECT_EQ(SystemHelpers::WriteWholeFile(page, "short"), "");
  EXPECT_EQ(folder.ReadFile("index.htm"), "short");
  EXPECT_EQ(SystemHelpers::WriteWholeFile(folder.Join("new.htm"), "fresh"), "");
  EXPECT_EQ(folder.ReadFile("new.htm"), "fresh");
  // ReplaceFile does not create a missing parent folder, and its code becomes the returned text.
  EXPECT_EQ(SystemHelpers::WriteWholeFile(folder.Join("missing/new.htm"), "x"),
            "The system cannot find the path specified.\r\n");
}

TEST(SystemHelpers, RunCommandKeepsTheOutput) {
  SystemHelpers runner;
  // printf writes 300 zeros; the second command writes to standard error, and its line lands
  // behind them in the same buffer.
  EXPECT_EQ(runner.RunCommand("printf %0300d 0"), "");
  EXPECT_EQ(runner.output(), std::string(300, '0'));
  EXPECT_EQ(runner.RunCommand("sh -c \"echo done >&2\""), "");
  EXPECT_EQ(runner.output(), std::string(300, '0') + "done\n");
}

// The uninstaller stops a mail service that closes its streams and keeps running: the
// runner must come back at the end of the output, not when the service ends.
TEST(SystemHelpers, RunCommandReturnsWhileAChildThatClosedItsStreamsSleeps) {
  quarnix::testing::TempFolder folder;
  const std::string stop = folder.Join("stop");
  SystemHelpers runner;
  // The child prints a line, closes both streams and keeps looping until "stop" exists or the
  // folder is gone, so the runner must return at the end of the output.
  EXPECT_EQ(runner.RunCommand("sh -c \"echo stopping; exec >&- 2>&-; while [ ! -e '" + stop +
                              "' ] && [ -d '" + folder.path() + "' ]; do sleep 0.05; done; "
                              "touch '" + folder.Join("ended") + "'\""),
            "");
  EXPECT_EQ(runner.output(), "stopping\n");
  // Still sleeping: it has not got to its last command.
  EXPECT_FALSE(std::filesystem::exists(folder.Join("ended")));
  // Writing "stop" lets the child finish; the loop also ends once the temporary folder is removed.
  folder.WriteFile("stop", "");
}

TEST(SystemHelpers, RunCommandReportsAProgramThatCannotStart) {
  SystemHelpers runner;
  // The failing call's name, code and message are both returned and appended to output().
  EXPECT_EQ(runner.RunCommand("quarnix-missing-program -stop"),
            "The system cannot find the file specified.\r\n");
  EXPECT_EQ(runner.output(),
            "ERROR: API    = CreateProcess.\n"
            "   error code = 2.\n"
            "   message    = The system cannot find the file specified.\r\n.\n");
  // The runner stays usable after the failure.
  EXPECT_EQ(runner.RunCommand("printf ok"), "");
  // The report stays in the buffer, so only the end is checked.
  EXPECT_TRUE(runner.output().ends_with("ok"));
}

}  // namespace
}  // namespace quarnix::shared
