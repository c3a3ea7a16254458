/*
 * Exercises CZipCentralDirectory::Read on archives that BuildArchive makes in memory and that are
 * written to a temporary folder. ReadBytes opens the bytes read-only and reads the directory.
 * CauseOfReading turns a CZipException into its cause, also checking that the exception names the
 * archive path. The tests cover the backward end-record search, stub bytes before the archive,
 * name conversion, damaged directories and a byte-exact rewrite.
 */
#include "zip_engine/central_directory.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"
#include "zip_engine/storage.h"
#include "zip_engine/test_archive.h"
#include "zip_engine/zip_exception.h"

namespace quarnix::zip {
namespace {

using testing::BuildArchive;
using testing::RawEntry;

class CentralDirectoryTest : public ::testing::Test {
 protected:
  // Opens `bytes` as an archive file and reads its central directory.
  void ReadBytes(const std::string& bytes) {
    path_ = folder_.WriteFile("a.zip", bytes);
    storage_.Open(path_, CZipStorage::kOpenReadOnly, 0);
    directory_.Init(&storage_);
    directory_.Read();
  }
  ZipErrorCause CauseOfReading(const std::string& bytes) {
    try {
      ReadBytes(bytes);
    } catch (const CZipException& error) {
      EXPECT_EQ(error.path(), path_);
      return error.cause();
    }
    // kCauseGeneric stands for "no error" here, so a case that expects a specific cause fails when
    // reading succeeds.
    return kCauseGeneric;
  }

  quarnix::testing::TempFolder folder_;
  std::string path_;
  CZipStorage storage_;
  CZipCentralDirectory directory_;
};

TEST_F(CentralDirectoryTest, EndRecordSearch) {
  std::string plain = BuildArchive({{"a.txt", "alpha"}});
  struct Case {
    const char* name;
    std::string bytes;
    int count;  // -1: cause 18
  };
  std::string signature_comment = std::string("x") + "PK\x05\x06" + "y";
  std::string long_comment(65535, 'c');
  // The longest comment puts the end record 22 + 65535 = 65557 bytes from the end, the farthest
  // the search reaches; the 70000-byte case has no signature within that reach; the block case
  // puts the end record beyond the first 32768-byte search block.
  const Case cases[] = {
      {"empty file", "", -1},
      {"short file without signature", "PK\x03\x04 not a zip", -1},
      {"no signature in the last 65557 bytes", std::string(70000, 'z'), -1},
      {"plain", plain, 1},
      {"longest comment", BuildArchive({{"a.txt", "alpha"}}, long_comment), 1},
      {"signature split across search blocks", std::string(32766, 'p') + BuildArchive({}, std::string(32760, 'c')), 0},
      {"empty archive", BuildArchive({}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case opens the same file name again, so the storage left by the previous case is
    // abandoned first.
    storage_.Abandon();
    if (c.count < 0) {
      EXPECT_EQ(CauseOfReading(c.bytes), kCauseCentralDirNotFound);
    } else {
      ASSERT_NO_THROW(ReadBytes(c.bytes));
      EXPECT_EQ(directory_.GetCount(), c.count);
    }
  }
}

TEST_F(CentralDirectoryTest, SignatureInsideTheCommentWinsAsTheLastMatch) {
  // The comment holds a complete empty end record; being nearest the end, it is the one read.
  std::string comment = std::string("PK\x05\x06") + std::string(18, '\0');
  const std::string bytes = BuildArchive({{"a.txt", "alpha"}}, comment);
  ReadBytes(bytes);
  // The 22 signature-led bytes make an end record with no entries, no directory and no comment, so
  // Read takes it as an empty archive at the file's end.
  EXPECT_EQ(directory_.GetCount(), 0);
  EXPECT_EQ(directory_.end_position(), bytes.size() - 22);
}

TEST_F(CentralDirectoryTest, BytesBeforeTheArchiveAreCounted) {
  std::string stub(1000, 'S');
  ReadBytes(BuildArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}}, "note", stub));
  // Header offsets stay relative to the archive proper; only bytes_before_ holds the stub length.
  EXPECT_EQ(directory_.bytes_before(), 1000u);
  EXPECT_EQ(directory_.header(0).GetLocalHeaderOffset(), 0u);
  EXPECT_EQ(directory_.comment().view(), "note");
  // The data start counts the stub too.
  const uint64_t data_start = directory_.OpenFile(1);
  EXPECT_EQ(data_start, storage_.GetPosition());
  char data[4];
  // Reading on from the returned position yields the entry's content.
  storage_.Read(data, 4, CZipStorage::ReadSpan::kThisVolume);
  EXPECT_EQ(std::string(data, 4), "beta");
}

TEST_F(CentralDirectoryTest, NamesAreHandedOutInMemoryForm) {
  // Byte \x84 is a-umlaut in code page 437, and the backslashes become slashes, as the
  // expectations below show.
  ReadBytes(BuildArchive({{"dir\\sub\\file.txt", "x"}, {"\x84.txt", "y"}}));
  EXPECT_EQ(directory_.header(0).GetFileName(), "dir/sub/file.txt");
  EXPECT_EQ(directory_.header(1).GetFileName(), "\xC3\xA4.txt");
}

TEST_F(CentralDirectoryTest, DamagedDirectoriesAreRefused) {
  const std::string good = BuildArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  const size_t end = good.size() - 22;
  // Each of the two records is 46 fixed bytes plus a five-byte name, so the directory starts 102
  // bytes before the end record.
  const size_t cd = end - 2 * (46 + 5);
  auto with = [&](size_t at, std::string bytes) {
    std::string damaged = good;
    damaged.replace(at, bytes.size(), bytes);
    return damaged;
  };
  struct Case {
    const char* name;
    std::string bytes;
    ZipErrorCause cause;
  };
  // End-record offsets used below: 6 is the disk holding the directory, 8 and 10 are the two entry
  // counts, 12 the size, 16 the offset and 20 the comment length; cutting the file before the end
  // record leaves nothing to find.
  const Case cases[] = {
      {"end record cut short", good.substr(0, good.size() - 1), kCauseBadZipFile},
      {"directory cut off", good.substr(0, cd + 10), kCauseCentralDirNotFound},
      {"size past the end record", with(end + 12, std::string("\xFF\x00\x00\x00", 4)), kCauseBadZipFile},
      {"offset past the end", with(end + 16, std::string("\xFF\xFF\x00\x00", 4)), kCauseBadZipFile},
      {"size 0 with entries", with(end + 12, std::string(4, '\0')), kCauseBadZipFile},
      {"count 0 with a size", with(end + 8, std::string(4, '\0')), kCauseBadZipFile},
      {"count too high", with(end + 8, std::string("\x03\x00\x03\x00", 4)), kCauseBadZipFile},
      {"count too low", with(end + 8, std::string("\x01\x00\x01\x00", 4)), kCauseBadZipFile},
      {"counts disagree", with(end + 8, std::string("\x01\x00", 2)), kCauseBadZipFile},
      {"name length past the directory", with(cd + 46 + 5 + 28, std::string("\x00\x01", 2)), kCauseBadZipFile},
      {"record signature broken", with(cd, "PK\x01\x09"), kCauseBadZipFile},
      {"directory on another disk", with(end + 6, std::string("\x01\x00", 2)), kCauseBadZipFile},
      {"comment length past the end", with(end + 20, std::string("\x10\x00", 2)), kCauseBadZipFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage_.Abandon();
    EXPECT_EQ(CauseOfReading(c.bytes), c.cause);
  }
}

TEST_F(CentralDirectoryTest, WriteMakesTheRecordsItRead) {
  const std::string original = BuildArchive({{"a.txt", "alpha"}, {"\x84.txt", "beta"}}, "comment");
  path_ = folder_.WriteFile("a.zip", original);
  storage_.Open(path_, CZipStorage::kOpen, 0);
  directory_.Init(&storage_);
  directory_.Read();
  // Read sets on_disk_, so this Write does nothing; after RemoveFromDisk truncates the file, the
  // second Write must rebuild it byte for byte, with names converted back to code page 437.
  directory_.Write();  // unchanged: nothing written
  EXPECT_EQ(folder_.ReadFile("a.zip"), original);
  directory_.RemoveFromDisk();
  directory_.Write();
  storage_.Close();
  EXPECT_EQ(folder_.ReadFile("a.zip"), original);
}

}  // namespace
}  // namespace quarnix::zip
