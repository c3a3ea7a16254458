#include "zip_engine/file_header.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/testing/temp_folder.h"
#include "zip_engine/storage.h"

namespace quarnix::zip {
namespace {

CZipEntryHeader SampleHeader() {
  CZipEntryHeader header;
  header.version_made_by_ = 20;
  header.version_needed_ = 20;
  header.flags_ = 0x0809;
  header.method_ = 8;
  header.time_ = 0x6B2C;
  header.date_ = 0x5A21;
  header.crc32_ = 0xDEADBEEF;
  header.compressed_size_ = 1234;
  header.uncompressed_size_ = 5678;
  header.disk_number_start_ = 0;
  header.internal_attributes_ = 1;
  header.external_attributes_ = 0x21;
  header.local_header_offset_ = 0x01020304;
  header.SetFileName("dir/file.txt");
  header.extra_field_.Assign("EXTRA");
  header.comment_.Assign("a comment");
  return header;
}

TEST(FileHeaderTest, CentralRecordRoundTrips) {
  quarnix::testing::TempFolder folder;
  CZipStorage storage;
  storage.Open(folder.Join("h.bin"), 2, 0);
  CZipEntryHeader header = SampleHeader();
  EXPECT_EQ(header.WriteCentral(storage), 46u + 12 + 5 + 9);
  storage.Close(false);
  std::string bytes = folder.ReadFile("h.bin");
  ASSERT_EQ(bytes.size(), header.GetSize());
  EXPECT_EQ(bytes.substr(0, 4), "PK\x01\x02");

  CZipEntryHeader read;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(read.ReadCentral(data, bytes.size()), bytes.size());
  EXPECT_EQ(read.flags_, header.flags_);
  EXPECT_EQ(read.crc32_, header.crc32_);
  EXPECT_EQ(read.compressed_size_, 1234u);
  EXPECT_EQ(read.uncompressed_size_, 5678u);
  EXPECT_EQ(read.internal_attributes_, 1);
  EXPECT_EQ(read.external_attributes_, 0x21u);
  EXPECT_EQ(read.local_header_offset_, 0x01020304u);
  EXPECT_EQ(read.GetFileName(), "dir/file.txt");
  EXPECT_EQ(read.extra_field_.view(), "EXTRA");
  EXPECT_EQ(read.comment_.view(), "a comment");
  // A record cut short or with another signature is not read.
  EXPECT_EQ(read.ReadCentral(data, bytes.size() - 1), 0u);
  bytes[0] = 'X';
  EXPECT_EQ(read.ReadCentral(data, bytes.size()), 0u);
}

TEST(FileHeaderTest, LocalHeaderIsCheckedAgainstTheCentralOne) {
  quarnix::testing::TempFolder folder;
  CZipEntryHeader header = SampleHeader();
  header.flags_ = 0;
  header.ConvertName(true);
  {
    CZipStorage storage;
    storage.Open(folder.Join("l.bin"), 2, 0);
    header.WriteLocal(storage);
    storage.Close(false);
  }
  header.ConvertName(false);
  struct Case {
    const char* name;
    void (*change)(CZipEntryHeader&);
    bool passes;
  };
  const Case cases[] = {
      {"same", [](CZipEntryHeader&) {}, true},
      {"other flags", [](CZipEntryHeader& h) { h.flags_ = 1; }, false},
      {"other method", [](CZipEntryHeader& h) { h.method_ = 0; }, false},
      {"other crc", [](CZipEntryHeader& h) { h.crc32_ = 1; }, false},
      {"other size", [](CZipEntryHeader& h) { h.compressed_size_ = 1; }, false},
      {"other name length", [](CZipEntryHeader& h) { h.SetFileName("dir/file.tx"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader central = header;
    c.change(central);
    CZipStorage storage;
    storage.Open(folder.Join("l.bin"), 1, 0);
    uint16_t extra_length = 0;
    EXPECT_EQ(central.CheckLocal(storage, extra_length), c.passes);
    if (c.passes) {
      EXPECT_EQ(extra_length, 5);
    }
    storage.Close(true);
  }
}

TEST(FileHeaderTest, NamesConvertBetweenDiskAndMemory) {
  struct Case {
    const char* name;
    std::string memory;
    uint16_t flags_before;
    std::string disk;
    uint16_t flags_after;
  };
  const Case cases[] = {
      {"ascii", "dir/a.txt", 0, "dir/a.txt", 0},
      {"code page 437", "d\xC3\xA4t/\xC3\xA9.txt", 0, "d\x84t/\x82.txt", 0},
      {"needs UTF-8", "\xE2\x82\xAC.txt", 0, "\xE2\x82\xAC.txt", kFlagUtf8Name},
      {"already UTF-8", "\xC3\xA4.txt", kFlagUtf8Name, "\xC3\xA4.txt", kFlagUtf8Name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader header;
    header.flags_ = c.flags_before;
    header.SetFileName(c.memory);
    header.ConvertName(true);
    EXPECT_EQ(header.GetFileName(), c.disk);
    EXPECT_EQ(header.flags_, c.flags_after);
    header.ConvertName(false);
    EXPECT_EQ(header.GetFileName(), c.memory);
  }
  CZipEntryHeader windows;
  windows.SetFileName("dir\\sub\\file.txt");
  windows.ConvertName(false);
  EXPECT_EQ(windows.GetFileName(), "dir/sub/file.txt");
}

// Peers recognise a folder entry by its trailing "/". In memory a folder's name has none;
// what is read goes back to disk exactly as it was, so that an appended archive's rewritten
// central records still match their local headers.
TEST(FileHeaderTest, FolderNamesEndInSlashOnlyOnDisk) {
  struct Case {
    const char* name;
    std::string disk;
    uint32_t attributes;
    std::string memory;
  };
  const Case cases[] = {
      {"folder", "dir/sub/", kAttributeDirectory, "dir/sub"},
      {"folder without slash", "dir/sub", kAttributeDirectory, "dir/sub"},
      {"doubled slash", "dir//", kAttributeDirectory, "dir//"},
      {"root", "/", kAttributeDirectory, "/"},
      {"Windows separator", "dir\\", kAttributeDirectory, "dir"},
      {"file named like a folder", "dir/", kAttributeArchive, "dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader header;
    header.external_attributes_ = c.attributes;
    header.SetFileName(c.disk);
    header.ConvertName(false);
    EXPECT_EQ(header.GetFileName(), c.memory);
    header.ConvertName(true);
    const bool backslash = c.disk.find('\\') != std::string::npos;
    EXPECT_EQ(header.GetFileName(), backslash ? "dir/" : c.disk);
  }
  CZipEntryHeader added;
  added.external_attributes_ = kAttributeDirectory;
  added.SetFileName("new");
  added.ConvertName(true);
  EXPECT_EQ(added.GetFileName(), "new/");
  added.ConvertName(false);
  EXPECT_EQ(added.GetFileName(), "new");
}

TEST(FileHeaderTest, PrepareDataSetsMethodAndFlags) {
  struct Case {
    const char* name;
    int level;
    bool encrypted;
    bool directory;
    uint16_t method;
    uint16_t flags;
    uint32_t compressed;
  };
  const Case cases[] = {
      {"default", -1, false, false, 8, 0, 0},      {"stored", 0, false, false, 0, 0, 0},
      {"fastest", 1, false, false, 8, 6, 0},       {"fast", 2, false, false, 8, 4, 0},
      {"normal", 6, false, false, 8, 0, 0},        {"maximum", 9, false, false, 8, 2, 0},
      {"encrypted", -1, true, false, 8, 9, 12},    {"folder", 9, false, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader header;
    header.flags_ = kFlagUtf8Name;
    header.SetFileName("x");
    if (c.directory) header.external_attributes_ = kAttributeDirectory;
    ASSERT_TRUE(header.PrepareData(c.level, c.encrypted));
    EXPECT_EQ(header.method_, c.method);
    EXPECT_EQ(header.flags_, c.flags | kFlagUtf8Name);
    EXPECT_EQ(header.compressed_size_, c.compressed);
    EXPECT_EQ(header.version_needed_, 20);
  }
  // Info-ZIP ignores bit 11 on entries made on MS-DOS; NTFS has the same attributes.
  for (uint16_t flags : {uint16_t{0}, kFlagUtf8Name}) {
    CZipEntryHeader header;
    header.flags_ = flags;
    ASSERT_TRUE(header.PrepareData(-1, false));
    EXPECT_EQ(header.version_made_by_, flags == 0 ? 20 : 0x0B14) << flags;
  }
  CZipEntryHeader too_long;
  too_long.SetFileName(std::string(65536, 'a'));
  EXPECT_FALSE(too_long.PrepareData(-1, false));
}

TEST(FileHeaderTest, TimeRoundTripsInLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  CZipEntryHeader header;
  header.SetTime(1000000000);  // 2001-09-09 01:46:40
  EXPECT_EQ(header.date_, (21 << 9) | (9 << 5) | 9);
  EXPECT_EQ(header.time_, (1 << 11) | (46 << 5) | 20);
  EXPECT_EQ(header.GetTime(), 1000000000);
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quarnix::zip
