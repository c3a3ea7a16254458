/*
 * Drives File through create, write, seek, read, truncate and close on a TempFolder, and checks
 * the Windows error codes, paths and messages its failures carry. Further cases cover files whose
 * write bits are all gone, sharing between readers and writers through the advisory locks,
 * dangling and refused symbolic links, and moving an open File.
 */
#include "platform/file/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors/error_codes.h"
#include "platform/testing/temp_folder.h"

namespace quarnix::platform {
namespace {

// The fixture gives each test its own TempFolder.
class FileTest : public ::testing::Test {
 protected:
  quarnix::testing::TempFolder folder_;
};

TEST_F(FileTest, CreateWriteSeekReadTruncate) {
  File file;
  file.Open(folder_.Join("a.bin"), FileMode::kCreate);
  file.Write("hello world", 11);
  EXPECT_EQ(file.GetPosition(), 11u);
  EXPECT_EQ(file.GetLength(), 11u);
  // Seek returns the new position.
  EXPECT_EQ(file.Seek(6, SeekFrom::kBegin), 6u);
  char buffer[16] = {};
  // Sixteen bytes are asked for, but only the five from position 6 to the end at 11 remain.
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  // Five back from the end of an 11-byte file is 6; one further on from there is 7.
  EXPECT_EQ(file.Seek(-5, SeekFrom::kEnd), 6u);
  EXPECT_EQ(file.Seek(1, SeekFrom::kCurrent), 7u);
  // Truncating to 5 keeps "hello" and drops the rest.
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  file.Flush();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(folder_.ReadFile("a.bin"), "hello");
}

TEST_F(FileTest, CreateReplacesAnExistingFile) {
  folder_.WriteFile("a.bin", "old content");
  File file;
  file.Open(folder_.Join("a.bin"), FileMode::kCreate);
  // kCreate empties a file that already exists.
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(FileTest, OpenErrorsCarryTheWindowsCodeAndPath) {
  struct Case {
    const char* name;
    std::string path;
    FileMode mode;
    int code;
  };
  std::filesystem::create_directory(folder_.Join("dir"));
  // Even a create under a missing folder reports file-not-found, while opening a folder reports
  // access denied.
  const Case cases[] = {
      {"missing file read", folder_.Join("missing"), FileMode::kRead, kErrorFileNotFound},
      {"missing file read-write", folder_.Join("missing"), FileMode::kReadWrite, kErrorFileNotFound},
      {"missing folder create", folder_.Join("no/such"), FileMode::kCreate, kErrorFileNotFound},
      {"folder", folder_.Join("dir"), FileMode::kRead, kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    try {
      file.Open(c.path, c.mode);
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.path(), c.path);
      // A failed Open leaves the object closed.
      EXPECT_FALSE(file.IsOpen());
    }
  }
}

// Read-only is "no write bit for anyone" and binds root too: every open for writing of such a
// file fails with error 5 and leaves it as it was; reading it is fine.
TEST_F(FileTest, ReadOnlyFilesAreNeverOpenedForWriting) {
  const std::string path = folder_.WriteFile("locked.txt", "keep");
  // Leaves 0444: no write bit for any class.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  struct Case {
    const char* name;
    FileMode mode;
    bool no_follow;
  };
  const Case cases[] = {
      {"read-write", FileMode::kReadWrite, false},
      {"create", FileMode::kCreate, false},
      {"create without following links", FileMode::kCreate, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    try {
      file.Open(path, c.mode, c.no_follow);
      ADD_FAILURE() << "opened for writing";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), kErrorAccessDenied);
      // The message is the Windows system text for error 5, ending in CR LF.
      EXPECT_STREQ(error.what(), "Access is denied.\r\n");
    }
    EXPECT_FALSE(file.IsOpen());
    // The refused create must not have emptied the file.
    EXPECT_EQ(folder_.ReadFile("locked.txt"), "keep");
  }
  File reader;
  reader.Open(path, FileMode::kRead);
  EXPECT_EQ(reader.GetLength(), 4u);
}

// Creation through a link that points nowhere yet makes the file it names, as before.
TEST_F(FileTest, CreateFollowsADanglingLink) {
  std::filesystem::create_symlink(folder_.Join("target.txt"), folder_.Join("link.txt"));
  File file;
  // Without no_follow, kCreate follows the link and creates the file it names.
  file.Open(folder_.Join("link.txt"), FileMode::kCreate);
  file.Write("new", 3);
  file.Close();
  EXPECT_EQ(folder_.ReadFile("target.txt"), "new");
}

TEST_F(FileTest, SharingFollowsReadersAndWriters) {
  std::string path = folder_.WriteFile("shared.bin", "x");
  auto open_fails_with_sharing = [&](FileMode mode) {
    File other;
    try {
      other.Open(path, mode);
    } catch (const FileError& error) {
      // Only a sharing violation counts; success or any other error gives false.
      return error.code() == kErrorSharingViolation;
    }
    return false;
  };
  {
    File reader;
    reader.Open(path, FileMode::kRead);
    File second_reader;
    // Shared locks coexist, so a second reader gets in.
    EXPECT_NO_THROW(second_reader.Open(path, FileMode::kRead));
    // Read-write and create need the exclusive lock, which a held shared lock refuses.
    EXPECT_TRUE(open_fails_with_sharing(FileMode::kReadWrite));
    EXPECT_TRUE(open_fails_with_sharing(FileMode::kCreate));
  }
  {
    File writer;
    writer.Open(path, FileMode::kReadWrite);
    // The writer's exclusive lock refuses even a reader.
    EXPECT_TRUE(open_fails_with_sharing(FileMode::kRead));
    EXPECT_TRUE(open_fails_with_sharing(FileMode::kReadWrite));
  }
  // A refused create must not have emptied the file the writer held.
  EXPECT_EQ(folder_.ReadFile("shared.bin"), "x");
  // Both scopes have ended, their Files closed and their locks released, so an exclusive open now
  // succeeds.
  File after;
  EXPECT_NO_THROW(after.Open(path, FileMode::kReadWrite));
}

TEST_F(FileTest, NoFollowRefusesASymbolicLink) {
  std::string target = folder_.WriteFile("target.txt", "keep");
  std::filesystem::create_symlink(target, folder_.Join("link.txt"));
  File file;
  try {
    // With no_follow, a link as the last component is refused.
    file.Open(folder_.Join("link.txt"), FileMode::kCreate, true);
    ADD_FAILURE() << "link followed";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), kErrorCantResolveFilename);
  }
  EXPECT_EQ(folder_.ReadFile("target.txt"), "keep");
}

TEST_F(FileTest, MovedFileKeepsItsDescriptor) {
  File first;
  first.Open(folder_.Join("m.bin"), FileMode::kCreate);
  // The moved-from File loses its descriptor, so a later Write on it raises FileError.
  File second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  second.Write("ab", 2);
  EXPECT_EQ(second.GetLength(), 2u);
  EXPECT_THROW(first.Write("a", 1), FileError);
}

}  // namespace
}  // namespace quarnix::platform
