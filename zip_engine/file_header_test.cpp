/*
 * Tests CZipEntryHeader against files and byte strings. A central record is written to a temporary
 * file and read back, and local headers are judged against a changed central header, both from
 * storage and from memory. The tests also cover name conversion both ways (including folder names
 * and backslashes), the method and flags PrepareData chooses per level, and DOS time conversion
 * under a fixed time zone. Each table-driven test traces its case name, so a failing row is named.
 */
#include "zip_engine/file_header.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/testing/temp_folder.h"
#include "zip_engine/storage.h"

namespace quarnix::zip {
namespace {

CZipEntryHeader SampleHeader() {
  CZipEntryHeader header;
  header.SetVersionMadeBy(20);
  header.SetVersionNeeded(20);
  // 0x0809 is kFlagEncrypted | kFlagDescriptor | kFlagUtf8Name; the name, extra field and comment
  // are 12, 5 and 9 bytes.
  header.SetFlags(0x0809);
  header.SetMethod(8);
  header.SetDosTime(0x6B2C);
  header.SetDosDate(0x5A21);
  header.SetCrc32(0xDEADBEEF);
  header.SetCompressedSize(1234);
  header.SetUncompressedSize(5678);
  header.SetDiskNumberStart(0);
  header.SetInternalAttributes(1);
  header.SetExternalAttributes(0x21);
  header.SetLocalHeaderOffset(0x01020304);
  header.SetFileName("dir/file.txt");
  header.SetExtraField("EXTRA");
  header.SetComment("a comment");
  return header;
}

TEST(FileHeaderTest, CentralRecordRoundTrips) {
  quarnix::testing::TempFolder folder;
  CZipStorage storage;
  storage.Open(folder.Join("h.bin"), CZipStorage::kCreate, 0);
  CZipEntryHeader header = SampleHeader();
  // 46 fixed bytes plus the name, extra field and comment make 72.
  EXPECT_EQ(header.WriteCentral(storage), 46u + 12 + 5 + 9);
  storage.Close();
  std::string bytes = folder.ReadFile("h.bin");
  ASSERT_EQ(bytes.size(), header.GetSize());
  // The first four bytes are kCentralSignature in little-endian order.
  EXPECT_EQ(bytes.substr(0, 4), "PK\x01\x02");

  CZipEntryHeader read;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(read.ReadCentral(data, bytes.size()), bytes.size());
  EXPECT_EQ(read.GetFlags(), header.GetFlags());
  EXPECT_EQ(read.GetCrc32(), header.GetCrc32());
  EXPECT_EQ(read.GetCompressedSize(), 1234u);
  EXPECT_EQ(read.GetUncompressedSize(), 5678u);
  EXPECT_EQ(read.GetInternalAttributes(), 1);
  EXPECT_EQ(read.GetExternalAttributes(), 0x21u);
  EXPECT_EQ(read.GetLocalHeaderOffset(), 0x01020304u);
  EXPECT_EQ(read.GetFileName(), "dir/file.txt");
  EXPECT_EQ(read.GetExtraField().view(), "EXTRA");
  EXPECT_EQ(read.GetComment().view(), "a comment");
  // A record cut short or with another signature is not read.
  EXPECT_EQ(read.ReadCentral(data, bytes.size() - 1), 0u);
  bytes[0] = 'X';
  EXPECT_EQ(read.ReadCentral(data, bytes.size()), 0u);
}

TEST(FileHeaderTest, LocalHeaderIsCheckedAgainstTheCentralOne) {
  quarnix::testing::TempFolder folder;
  CZipEntryHeader header = SampleHeader();
  // Flags 0 clears the descriptor bit, so the CRC and sizes are compared too.
  header.SetFlags(0);
  // WriteLocal writes the name as stored, so it is put in disk form first and turned back for the
  // checks, which recompute its disk length.
  header.ConvertName(CZipEntryHeader::NameForm::kDisk);
  {
    CZipStorage storage;
    storage.Open(folder.Join("l.bin"), CZipStorage::kCreate, 0);
    header.WriteLocal(storage);
    storage.Close();
  }
  header.ConvertName(CZipEntryHeader::NameForm::kMemory);
  struct Case {
    const char* name;
    void (*change)(CZipEntryHeader&);
    bool passes;
  };
  const Case cases[] = {
      {"same", [](CZipEntryHeader&) {}, true},
      {"other flags", [](CZipEntryHeader& h) { h.SetFlags(1); }, false},
      {"other method", [](CZipEntryHeader& h) { h.SetMethod(0); }, false},
      {"other crc", [](CZipEntryHeader& h) { h.SetCrc32(1); }, false},
      {"other size", [](CZipEntryHeader& h) { h.SetCompressedSize(1); }, false},
      {"other name length", [](CZipEntryHeader& h) { h.SetFileName("dir/file.tx"); }, false},
  };
  const std::string local = folder.ReadFile("l.bin");
  // One trailing byte past the header, for the in-memory check that must refuse it.
  const std::string longer = local + "x";
  const auto* bytes = reinterpret_cast<const uint8_t*>(longer.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader central = header;
    c.change(central);
    // A passing header reports 30 + 12 + 5 = 47 bytes; each other case changes one compared field
    // and gets 0.
    const size_t length = c.passes ? local.size() : 0;
    CZipStorage storage;
    storage.Open(folder.Join("l.bin"), CZipStorage::kOpenReadOnly, 0);
    CZipBuffer from_file;
    EXPECT_EQ(central.CheckLocal(storage, from_file), length);
    storage.Abandon();
    // The same header already in memory is judged alike; it must be exactly the header.
    CZipBuffer from_memory;
    EXPECT_EQ(central.CheckLocal(bytes, local.size(), from_memory), length);
    // Reading the fixed part stays inside longer even when the length given is one short.
    EXPECT_EQ(central.CheckLocal(bytes, local.size() - 1, from_memory), 0u);
    EXPECT_EQ(central.CheckLocal(bytes, longer.size(), from_memory), 0u);
    if (c.passes) {
      // Only the local extra field "EXTRA" is kept, from either source.
      EXPECT_EQ(from_file.size(), 5u);
      EXPECT_EQ(from_file.view(), header.GetExtraField().view());
      EXPECT_EQ(from_memory.view(), from_file.view());
    }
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
  // Flags 0 means try CP437: a name it can hold is converted with flags unchanged, while one it
  // cannot hold keeps its UTF-8 bytes and gains bit 11.
  const Case cases[] = {
      {"ascii", "dir/a.txt", 0, "dir/a.txt", 0},
      {"code page 437", "d\xC3\xA4t/\xC3\xA9.txt", 0, "d\x84t/\x82.txt", 0},
      {"needs UTF-8", "\xE2\x82\xAC.txt", 0, "\xE2\x82\xAC.txt", kFlagUtf8Name},
      {"already UTF-8", "\xC3\xA4.txt", kFlagUtf8Name, "\xC3\xA4.txt", kFlagUtf8Name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader header;
    header.SetFlags(c.flags_before);
    header.SetFileName(c.memory);
    header.ConvertName(CZipEntryHeader::NameForm::kDisk);
    EXPECT_EQ(header.GetFileName(), c.disk);
    EXPECT_EQ(header.GetFlags(), c.flags_after);
    // Back in memory form, bit 11 decides whether CP437 is turned back into UTF-8, so each name
    // returns unchanged.
    header.ConvertName(CZipEntryHeader::NameForm::kMemory);
    EXPECT_EQ(header.GetFileName(), c.memory);
  }
  CZipEntryHeader windows;
  windows.SetFileName("dir\\sub\\file.txt");
  windows.ConvertName(CZipEntryHeader::NameForm::kMemory);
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
    uint32_t size = 0;  // uncompressed
  };
  // "dir//" and "/" keep every slash. A backslash becomes "/" and is then dropped like any
  // folder's trailing slash. With 5 bytes of data, a name ending in "/" stays a file.
  const Case cases[] = {
      {"folder", "dir/sub/", kAttributeDirectory, "dir/sub"},
      {"folder without slash", "dir/sub", kAttributeDirectory, "dir/sub"},
      {"doubled slash", "dir//", kAttributeDirectory, "dir//"},
      {"root", "/", kAttributeDirectory, "/"},
      {"Windows separator", "dir\\", kAttributeDirectory, "dir"},
      {"folder by its name alone", "dir/", kAttributeArchive, "dir"},
      {"named like a folder, with data", "dir/", kAttributeArchive, "dir/", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader header;
    header.SetExternalAttributes(c.attributes);
    header.SetUncompressedSize(c.size);
    header.SetFileName(c.disk);
    header.ConvertName(CZipEntryHeader::NameForm::kMemory);
    EXPECT_EQ(header.GetFileName(), c.memory);
    // A folder is known by its attribute or, lacking it, by a trailing slash and no data; the only
    // such row here ends in "/".
    EXPECT_EQ(header.IsDirectory(), c.attributes == kAttributeDirectory || c.size == 0);
    // Being a folder by name leaves the attributes as read.
    EXPECT_EQ(header.GetExternalAttributes(), c.attributes);
    header.ConvertName(CZipEntryHeader::NameForm::kDisk);
    const bool backslash = c.disk.find('\\') != std::string::npos;
    // "dir\" comes back as "dir/": the backslash is gone and the trailing slash restored.
    EXPECT_EQ(header.GetFileName(), backslash ? "dir/" : c.disk);
  }
  CZipEntryHeader added;
  added.SetExternalAttributes(kAttributeDirectory);
  added.SetFileName("new");
  added.ConvertName(CZipEntryHeader::NameForm::kDisk);
  // A new folder defaults to a slash on disk.
  EXPECT_EQ(added.GetFileName(), "new/");
  added.ConvertName(CZipEntryHeader::NameForm::kMemory);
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
  // -1 and 6 set no deflate option; encryption adds flags 9 and 12 bytes; a folder is stored even
  // at level 9.
  const Case cases[] = {
      {"default", -1, false, false, 8, 0, 0},      {"stored", 0, false, false, 0, 0, 0},
      {"fastest", 1, false, false, 8, 6, 0},       {"fast", 2, false, false, 8, 4, 0},
      {"normal", 6, false, false, 8, 0, 0},        {"maximum", 9, false, false, 8, 2, 0},
      {"encrypted", -1, true, false, 8, 9, 12},    {"folder", 9, false, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZipEntryHeader header;
    header.SetFlags(kFlagUtf8Name);
    header.SetFileName("x");
    if (c.directory) header.SetExternalAttributes(kAttributeDirectory);
    ASSERT_TRUE(header.PrepareData(c.level, c.encrypted));
    EXPECT_EQ(header.GetMethod(), c.method);
    // Bit 11, set beforehand, survives every case.
    EXPECT_EQ(header.GetFlags(), c.flags | kFlagUtf8Name);
    EXPECT_EQ(header.GetCompressedSize(), c.compressed);
    EXPECT_EQ(header.GetVersionNeeded(), 20);
  }
  // Info-ZIP ignores bit 11 on entries made on MS-DOS; NTFS has the same attributes.
  for (uint16_t flags : {uint16_t{0}, kFlagUtf8Name}) {
    CZipEntryHeader header;
    header.SetFlags(flags);
    ASSERT_TRUE(header.PrepareData(-1, false));
    // 0x0B14 is kMadeByNtfs, (11 << 8) | 20.
    EXPECT_EQ(header.GetVersionMadeBy(), flags == 0 ? 20 : 0x0B14) << flags;
  }
  CZipEntryHeader too_long;
  // One byte over kMaxFieldLength.
  too_long.SetFileName(std::string(65536, 'a'));
  EXPECT_FALSE(too_long.PrepareData(-1, false));
}

TEST(FileHeaderTest, TimeRoundTripsInLocalTime) {
  // UTC makes the local-time conversion give the same DOS fields on every machine.
  setenv("TZ", "UTC", 1);
  tzset();
  CZipEntryHeader header;
  header.SetTime(1000000000);  // 2001-09-09 01:46:40
  // The DOS date holds years since 1980 (2001 gives 21), then month and day.
  EXPECT_EQ(header.GetDosDate(), (21 << 9) | (9 << 5) | 9);
  // DOS time keeps seconds halved, so 40 seconds is stored as 20.
  EXPECT_EQ(header.GetDosTime(), (1 << 11) | (46 << 5) | 20);
  EXPECT_EQ(header.GetTime(), 1000000000);
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quarnix::zip
