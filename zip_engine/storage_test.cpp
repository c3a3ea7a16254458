/*
 * Tests CZipStorage on real files in a temporary folder. It covers volume naming, write buffering,
 * reads that come up short, reading across a numbered volume set, and open failures for missing
 * and shared files.
 */
#include "zip_engine/storage.h"

#include <gtest/gtest.h>

#include "platform/errors/error_codes.h"
#include "platform/testing/temp_folder.h"
#include "zip_engine/zip_exception.h"

namespace quarnix::zip {
namespace {

// Every case uses last disk 2, so disk 2 takes the .zip name and every other disk a three-digit
// number, whatever extension the given path has.
TEST(StorageTest, VolumeNames) {
  struct Case {
    const char* path;
    int disk;
    const char* name;
  };
  const Case cases[] = {
      {"/arc/backup.zip", 0, "/arc/backup.000"},
      {"/arc/backup.zip", 1, "/arc/backup.001"},
      {"/arc/backup.zip", 2, "/arc/backup.zip"},
      {"/arc/backup.001", 2, "/arc/backup.zip"},
      {"/arc.d/backup", 0, "/arc.d/backup.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CZipStorage::GetVolumeName(c.path, c.disk, 2), c.name);
  }
  // Disk numbers with more than three digits keep all their digits.
  EXPECT_EQ(CZipStorage::GetVolumeName("/a/set.zip", 1234, 2000), "/a/set.1234");
}

TEST(StorageTest, WritesAreBufferedAndPositionsCountThem) {
  quarnix::testing::TempFolder folder;
  CZipStorage storage;
  storage.Open(folder.Join("w.bin"), CZipStorage::kCreate, 0);
  // 70000 bytes exceed the 65535-byte buffer, so this write forces one flush partway through.
  std::string block(70000, 'b');
  storage.Write("abc", 3);
  EXPECT_EQ(storage.GetPosition(), 3u);
  EXPECT_EQ(storage.file().GetLength(), 0u);  // still in the write buffer
  storage.Write(block.data(), block.size());
  // 3 + 70000 bytes: 65535 in the file and 4468 still buffered.
  EXPECT_EQ(storage.GetPosition(), 70003u);
  storage.Close();
  // Close flushes the remainder before the file is read back.
  EXPECT_EQ(folder.ReadFile("w.bin"), "abc" + block);
}

TEST(StorageTest, ShortReadsOfASingleFileAreDamage) {
  quarnix::testing::TempFolder folder;
  CZipStorage storage;
  storage.Open(folder.WriteFile("r.bin", "12345"), CZipStorage::kOpenReadOnly, 0);
  char buffer[8];
  // The file has 5 bytes, so after this read only 2 remain.
  EXPECT_EQ(storage.Read(buffer, 3, CZipStorage::ReadSpan::kThisVolume), 3u);
  try {
    // Even an across-volume read raises here, since a single file has no next volume.
    storage.Read(buffer, 3, CZipStorage::ReadSpan::kAcrossVolumes);
    ADD_FAILURE() << "short read accepted";
  } catch (const CZipException& error) {
    EXPECT_EQ(error.cause(), kCauseBadZipFile);
  }
  // The short read above still took the remaining 2 bytes.
  EXPECT_THROW(storage.Read(buffer, 1, CZipStorage::ReadSpan::kThisVolume), CZipException);  // at the end
}

TEST(StorageTest, NumberedVolumesAreReadInTurn) {
  quarnix::testing::TempFolder folder;
  folder.WriteFile("set.000", "PK\x07\x08" "aaaa");
  folder.WriteFile("set.001", "bbbb");
  std::string last = folder.WriteFile("set.zip", "cccc");
  CZipStorage storage;
  // The set is opened through its last volume; UpdateSpanMode(2) then makes disks 0 to 2
  // available.
  storage.Open(last, CZipStorage::kOpenReadOnly, 0);
  storage.UpdateSpanMode(2);
  EXPECT_EQ(storage.IsSpanMode(), -1);
  storage.ChangeDisk(0);
  EXPECT_EQ(storage.GetCurrentPath(), folder.Join("set.000"));
  char buffer[16];
  // Skips the first four bytes of set.000.
  storage.Read(buffer, 4, CZipStorage::ReadSpan::kThisVolume);
  // Entry data may continue across volumes; a fixed record may not.
  EXPECT_EQ(storage.Read(buffer, 10, CZipStorage::ReadSpan::kAcrossVolumes), 10u);
  // The 10 bytes are 4 from set.000, 4 from set.001 and the first 2 of set.zip.
  EXPECT_EQ(std::string(buffer, 10), "aaaabbbbcc");
  EXPECT_EQ(storage.GetCurrentDisk(), 2);
  // Only 2 bytes remain in set.zip, and a within-volume read cannot take more from another volume.
  EXPECT_THROW(storage.Read(buffer, 4, CZipStorage::ReadSpan::kThisVolume), CZipException);
  storage.ChangeDisk(1);
  // After the reopen, set.001 yields 2 bytes here and leaves 2, too few for the next read.
  storage.Read(buffer, 2, CZipStorage::ReadSpan::kThisVolume);
  EXPECT_THROW(storage.Read(buffer, 4, CZipStorage::ReadSpan::kThisVolume), CZipException);
}

TEST(StorageTest, MissingFilesAndSharing) {
  quarnix::testing::TempFolder folder;
  CZipStorage storage;
  try {
    storage.Open(folder.Join("missing.zip"), CZipStorage::kOpen, 0);
    ADD_FAILURE() << "opened a missing file";
  } catch (const platform::FileError& error) {
    EXPECT_EQ(error.code(), platform::kErrorFileNotFound);
  }
  // A failed Open leaves the storage closed.
  EXPECT_FALSE(storage.IsOpen());
  storage.Open(folder.Join("new.zip"), CZipStorage::kCreate, 0);
  CZipStorage second;
  try {
    // While one storage holds the file for writing, a second open is refused, even read only.
    second.Open(folder.Join("new.zip"), CZipStorage::kOpenReadOnly, 0);
    ADD_FAILURE() << "opened a file held for writing";
  } catch (const platform::FileError& error) {
    EXPECT_EQ(error.code(), platform::kErrorSharingViolation);
  }
  storage.Close();
  CZipStorage reader1;
  CZipStorage reader2;
  reader1.Open(folder.Join("new.zip"), CZipStorage::kOpenReadOnly, 0);
  // Read-only opens do not exclude each other.
  EXPECT_NO_THROW(reader2.Open(folder.Join("new.zip"), CZipStorage::kOpenReadOnly, 0));
}

}  // namespace
}  // namespace quarnix::zip
