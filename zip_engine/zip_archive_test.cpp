/*
 * Exercises CZipArchive end to end on real files in a temporary folder owned by the fixture.
 * Archives are either written through the class itself, by the Zip helper, or assembled byte by
 * byte with BuildArchive and the PutLe helpers; they are then reopened and read, extracted,
 * appended to or cut down. Where bytes are patched, offsets follow the ZIP layout: a 30-byte local
 * header, a 46-byte central record and a 22-byte end record, each followed by its name. Checks
 * compare extracted contents with the sources, raw archive bytes with earlier copies, and the
 * causes of thrown CZipExceptions with the damage put in.
 */
#include "zip_engine/zip_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/file/file.h"
#include "platform/testing/temp_folder.h"
#include "zip_engine/test_archive.h"

namespace quarnix::zip {
namespace {

using testing::BuildArchive;
using testing::RawEntry;
// Keeps the folders stored in an entry's name, so extraction recreates them below the target.
constexpr auto kKeepFolders = CZipArchive::PathMode::kKeepFolders;
constexpr auto kNameOnly = CZipArchive::PathMode::kNameOnly;

// Text that compresses a little, so deflated entries span several I/O buffers.
std::string SampleData(size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run; different seeds give different files.
  std::mt19937 random(seed);
  std::string data(size, '\0');
  // Only the sixteen letters 'a' to 'p' appear, which bounds how far deflate can shrink the text.
  for (char& c : data) c = static_cast<char>('a' + random() % 16);
  return data;
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  // Creates a fresh archive holding each source under its bare name, every entry at the same level
  // and with the same password.
  std::string Zip(const std::string& name, const std::vector<std::string>& sources, int level = -1,
                  const std::string& password = "") {
    std::string path = folder_.Join(name);
    CZipArchive archive;
    archive.Open(path, CZipArchive::kCreate);
    for (const std::string& source : sources) {
      archive.SetPassword(password);
      EXPECT_TRUE(archive.AddNewFile(source, kNameOnly, CZipArchive::FolderEntry::kAdd, level));
    }
    archive.Close();
    return path;
  }
  // Extracts with kKeepFolders and reads the result back through the entry's stored name, so names
  // that contain folders are found too.
  std::string Extracted(CZipArchive& archive, int index, const std::string& target = "out") {
    EXPECT_TRUE(archive.ExtractFile(index, folder_.Join(target), kKeepFolders));
    CZipEntryHeader header;
    archive.GetFileInfo(header, index);
    return folder_.ReadFile(target + "/" + header.GetFileName());
  }
  int CountEntries(const std::string& path) {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    return archive.GetCount();
  }

  quarnix::testing::TempFolder folder_;
};

// 200000 bytes take many I/O buffers to read, and the empty file checks the zero-length edge, for
// every combination of level and password.
TEST_F(ZipArchiveTest, WrittenEntriesReadBack) {
  const std::string big = SampleData(200000, 1);
  std::string big_path = folder_.WriteFile("src/big.txt", big);
  std::string empty_path = folder_.WriteFile("src/empty.txt", "");
  struct Case {
    const char* name;
    int level;
    const char* password;
  };
  const Case cases[] = {
      {"default level", -1, ""}, {"stored", 0, ""},          {"fastest", 1, ""},
      {"best", 9, ""},           {"encrypted", -1, "pa55"}, {"encrypted stored", 0, "pa55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Zip("t.zip", {big_path, empty_path}, c.level, c.password);
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    ASSERT_EQ(archive.GetCount(), 2);
    archive.SetPassword(c.password);
    CZipEntryHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, 0));
    EXPECT_EQ(header.GetFileName(), "big.txt");
    // Level 0 stores (method 0); every other level deflates (method 8).
    EXPECT_EQ(header.GetMethod(), c.level == 0 ? 0 : 8);
    EXPECT_EQ(header.GetUncompressedSize(), big.size());
    EXPECT_EQ(header.GetCrc32(), testing::Crc(big));
    EXPECT_EQ(header.IsEncrypted(), *c.password != 0);
    if (c.level == 0) {
      // Stored data is copied as it is, so its compressed size is the file size, plus a 12-byte
      // encryption header when a password was set.
      EXPECT_EQ(header.GetCompressedSize(), big.size() + (*c.password ? 12 : 0));
    }
    EXPECT_EQ(Extracted(archive, 0), big);
    EXPECT_EQ(Extracted(archive, 1), "");
    ASSERT_TRUE(archive.GetFileInfo(header, 1));
    // The CRC-32 of no data is 0.
    EXPECT_EQ(header.GetCrc32(), 0u);
    if (c.level != 0) {
      // Deflating nothing still writes a 2-byte stream, again with 12 more bytes when encrypted.
      EXPECT_EQ(header.GetCompressedSize(), 2u + (*c.password ? 12 : 0));
    }
    // Removed so that every case extracts into an empty folder.
    std::filesystem::remove_all(folder_.Join("out"));
  }
}

TEST_F(ZipArchiveTest, StreamedEntriesAndUnicodeNames) {
  std::string path = folder_.Join("s.zip");
  CZipArchive archive;
  archive.Open(path, CZipArchive::kCreate);
  CZipEntryHeader header;
  header.SetFileName("\xE2\x82\xAC/\xC3\xA4.txt");  // euro folder needs UTF-8, the file CP437
  ASSERT_TRUE(archive.OpenNewFile(header));
  // Neither the password nor a second entry may change while an entry is being written.
  EXPECT_FALSE(archive.SetPassword("late"));  // not while an entry is open
  EXPECT_FALSE(archive.OpenNewFile(header));
  ASSERT_TRUE(archive.WriteNewFile("hello ", 6));
  ASSERT_TRUE(archive.WriteNewFile("world", 5));
  archive.Close();  // finishes the open entry

  archive.Open(path, CZipArchive::kOpenReadOnly);
  // FindFile matches names case-insensitively unless kCaseSensitive is asked for, hence 0 here and
  // -1 on the next line.
  EXPECT_EQ(archive.FindFile("\xE2\x82\xAC/\xC3\xA4.TXT"), 0);
  EXPECT_EQ(archive.FindFile("\xE2\x82\xAC/\xC3\xA4.TXT", CZipArchive::NameMatch::kCaseSensitive), -1);
  ASSERT_TRUE(archive.GetFileInfo(header, 0));
  EXPECT_NE(header.GetFlags() & kFlagUtf8Name, 0);
  ASSERT_TRUE(archive.OpenFile(0));
  char buffer[64];
  // Only the 11 bytes that were written come back, although 64 were asked for.
  EXPECT_EQ(archive.ReadFile(buffer, sizeof(buffer)), 11u);
  EXPECT_EQ(std::string(buffer, 11), "hello world");
  EXPECT_EQ(archive.CloseFile(), 1);
}

TEST_F(ZipArchiveTest, PasswordsDecideWhatCanBeRead) {
  std::string source = folder_.WriteFile("src/secret.txt", SampleData(5000, 2));
  std::string path = Zip("p.zip", {source}, -1, "right");
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpenReadOnly);
  // Without a password, OpenEntry refuses the encrypted entry before allocating or positioning
  // anything.
  EXPECT_FALSE(archive.OpenFile(0));  // no password
  EXPECT_FALSE(archive.ExtractFile(0, folder_.Join("out")));
  // ExtractFile opens the entry before it creates the output file, so a refused entry leaves no
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_.Join("out/secret.txt")));
  archive.SetPassword("wrong");
  try {
    archive.OpenFile(0);
    ADD_FAILURE() << "wrong password accepted";
  } catch (const CZipException& error) {
    // The check byte in the 12-byte encryption header does not match, so OpenEntry throws before
    // any data is read.
    EXPECT_EQ(error.cause(), kCauseBadPassword);
  }
  // CloseFile returns kTimeNotSet only when no entry is open, which shows that OpenEntry's catch
  // released its state.
  EXPECT_EQ(archive.CloseFile(), CZipArchive::kTimeNotSet);  // the refused entry left nothing open
  archive.SetPassword("right");
  EXPECT_TRUE(archive.ExtractFile(0, folder_.Join("out")));
  EXPECT_EQ(folder_.ReadFile("out/secret.txt"), folder_.ReadFile("src/secret.txt"));
}

TEST_F(ZipArchiveTest, DataDescriptorsWithAndWithoutSignature) {
  struct Case {
    const char* name;
    RawEntry entry;
  };
  const Case cases[] = {
      {"stored with signature", {"a.txt", "alpha", 0, true, true}},
      {"stored without signature", {"a.txt", "alpha", 0, true, false}},
      {"deflated without signature", {"a.txt", SampleData(40000, 3), 8, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A second entry follows each descriptor, so the position where reading goes on after the
    // descriptor is checked as well.
    std::string path = folder_.WriteFile("d.zip", BuildArchive({c.entry, {"b.txt", "beta"}}));
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    EXPECT_EQ(Extracted(archive, 0), c.entry.data);
    EXPECT_EQ(Extracted(archive, 1), "beta");
  }
  // A descriptor that disagrees with the central record is damage.
  std::string bytes = BuildArchive({{"a.txt", "alpha", 0, true, true}});
  // The local header is 30 bytes, then the name "a.txt" and the data "alpha" take 5 each, giving
  // 40; a 4-byte signature follows, so the descriptor's CRC starts at byte 44.
  bytes[30 + 5 + 5 + 4] ^= 0x01;  // the descriptor's CRC
  std::string path = folder_.WriteFile("d.zip", bytes);
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpenReadOnly);
  try {
    archive.ExtractFile(0, folder_.Join("out"));
    ADD_FAILURE() << "descriptor not checked";
  } catch (const CZipException& error) {
    EXPECT_EQ(error.cause(), kCauseBadZipFile);
  }
  // FinishEntryRead releases the entry state even when reading the descriptor throws, so the entry
  // can be opened again.
  EXPECT_TRUE(archive.OpenFile(0));  // the failed close left no entry open
}

// Folder names: in memory without a trailing "/". On disk, written with one (peers need it);
// read ones keep their form when an append rewrites the central directory, so that the
// records still match the local headers.
TEST_F(ZipArchiveTest, FolderNamesKeepTheirStoredFormWhenAppending) {
  // Written with no trailing "/" and known as a folder only by its attribute; "peer/" below
  // carries the slash.
  RawEntry old_style{"old", ""};
  old_style.external_attributes = kAttributeDirectory;
  RawEntry peer_style{"peer/", ""};
  peer_style.external_attributes = kAttributeDirectory;
  const std::string path = folder_.WriteFile("f.zip", BuildArchive({old_style, peer_style}));
  std::filesystem::create_directories(folder_.Join("src/new"));
  {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpen);
    ASSERT_TRUE(archive.AddNewFile(folder_.Join("src/new"), kNameOnly));
    archive.Close();
  }
  const std::string bytes = folder_.ReadFile("f.zip");
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
    return n;
  };
  // The entry read as "old" keeps its stored form when the directory is rewritten, so no "old/"
  // appears anywhere in the file.
  EXPECT_EQ(count("old/"), 0u);
  EXPECT_EQ(count("peer/"), 2u);  // local header and central record
  // A folder added by the engine is written with a trailing "/", both in its local header and in
  // its central record.
  EXPECT_EQ(count("new/"), 2u);
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpenReadOnly);
  const char* names[] = {"old", "peer", "new"};
  for (int i = 0; i < 3; ++i) {
    CZipEntryHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, i));
    EXPECT_EQ(header.GetFileName(), names[i]);
    EXPECT_TRUE(archive.IsFileDirectory(i)) << names[i];
    // Opening fails if the central name no longer agrees with the local header.
    ASSERT_TRUE(archive.OpenFile(i)) << names[i];  // the local header still matches
    EXPECT_EQ(archive.CloseFile(), 1);
  }
}

// Folder entries as jars, macOS and Go archives write them: a trailing "/" and no folder
// attribute. They are folders; a "/"-named entry with data is refused with its reason.
TEST_F(ZipArchiveTest, NamesEndingInASlashAreFoldersWhateverTheirAttributes) {
  struct Case {
    const char* label;
    RawEntry entry;
    bool folder;      // listed and extracted as a folder
    const char* name; // in memory
  };
  RawEntry jar{"META-INF/", ""};
  jar.external_attributes = 0;
  RawEntry mac{"__MACOSX/", "", 8};  // deflated, nothing in it
  mac.external_attributes = 0;
  RawEntry go{"go/pkg/", ""};
  // Only the high word carries Unix mode bits; the DOS bits in the low word are all zero.
  go.external_attributes = 0x41ED0000;  // drwxr-xr-x in the high word, no DOS bits
  // A trailing backslash also marks a folder.
  RawEntry backslash{"win\\", ""};
  backslash.external_attributes = 0;
  RawEntry with_data{"data/", "not a folder"};
  RawEntry file{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"};
  const Case cases[] = {{"Jar", jar, true, "META-INF"},
                        {"MacDeflated", mac, true, "__MACOSX"},
                        {"GoUnixMode", go, true, "go/pkg"},
                        {"Backslash", backslash, true, "win"},
                        {"WithData", with_data, false, "data/"},
                        {"File", file, false, "META-INF/MANIFEST.MF"}};
  std::vector<RawEntry> entries;
  for (const Case& c : cases) entries.push_back(c.entry);
  const std::string path = folder_.WriteFile("jar.zip", BuildArchive(entries));
  // Runs every case once with ExtractFile, one entry at a time, and once with ExtractFiles, which
  // reports each entry's error in its outcome instead of throwing it.
  for (bool together : {false, true}) {
    const std::string out = together ? "together" : "one";
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    std::vector<CZipArchive::ExtractOutcome> outcomes;
    if (together) {
      std::vector<CZipArchive::ExtractRequest> requests(std::size(cases));
      for (size_t i = 0; i < requests.size(); ++i) {
        requests[i].index = static_cast<int>(i);
        requests[i].target_folder = folder_.Join(out);
      }
      outcomes = archive.ExtractFiles(requests, 65535);
      ASSERT_EQ(outcomes.size(), std::size(cases));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const int index = static_cast<int>(i);
      CZipEntryHeader header;
      ASSERT_TRUE(archive.GetFileInfo(header, index));
      EXPECT_EQ(header.GetFileName(), c.name) << c.label;
      EXPECT_EQ(archive.IsFileDirectory(index), c.folder) << c.label;
      // Reading and extracting leave the stored attributes as they were, even 0 on a folder.
      EXPECT_EQ(header.GetExternalAttributes(), c.entry.external_attributes) << c.label;
      std::string reason;
      bool extracted = false;
      if (together) {
        extracted = outcomes[i].extracted;
        try {
          if (outcomes[i].error) std::rethrow_exception(outcomes[i].error);
        } catch (const CZipException& error) {
          reason = error.GetErrorDescription();
        }
      } else {
        try {
          extracted = archive.ExtractFile(index, folder_.Join(out), kKeepFolders);
        } catch (const CZipException& error) {
          reason = error.GetErrorDescription();
          // The entry is given up as after any error, so the next entry can be opened.
          archive.AbandonFile();
        }
      }
      if (std::string_view(c.label) == "WithData") {
        EXPECT_FALSE(extracted) << out;
        EXPECT_EQ(reason, "The entry \"data/\" is named as a folder but holds data") << out;
        // PlanExtract throws before anything is created, so neither a folder nor a file named
        // "data" appears.
        EXPECT_FALSE(std::filesystem::exists(folder_.Join(out + "/data"))) << out;
        continue;
      }
      EXPECT_TRUE(extracted) << c.label << " " << out;
      EXPECT_EQ(reason, "") << c.label << " " << out;
      EXPECT_EQ(std::filesystem::is_directory(folder_.Join(out + "/" + c.name)), c.folder)
          << c.label << " " << out;
    }
  }
  // Extracting the folder entry first did not stop its file from being written inside it.
  EXPECT_EQ(folder_.ReadFile("one/META-INF/MANIFEST.MF"), "Manifest-Version: 1.0\n");
}

// Rewriting the central directory keeps such a folder's name and attributes as they were.
TEST_F(ZipArchiveTest, FoldersKnownByTheirNameKeepTheirRecordsWhenTheArchiveChanges) {
  RawEntry jar{"META-INF/", ""};
  jar.external_attributes = 0;
  const std::string path =
      folder_.WriteFile("jar.zip", BuildArchive({jar, RawEntry{"gone.txt", "x"}}));
  {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpen);
    // Deleting rewrites the central directory, which must keep "META-INF/" as stored and its
    // attributes at 0.
    archive.DeleteFiles({1});
    archive.Close();
  }
  const std::string bytes = folder_.ReadFile("jar.zip");
  size_t names = 0;
  for (size_t at = bytes.find("META-INF/"); at != std::string::npos;
       at = bytes.find("META-INF/", at + 1)) {
    ++names;
  }
  EXPECT_EQ(names, 2u);  // local header and central record
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpenReadOnly);
  ASSERT_EQ(archive.GetCount(), 1);
  CZipEntryHeader header;
  ASSERT_TRUE(archive.GetFileInfo(header, 0));
  EXPECT_EQ(header.GetExternalAttributes(), 0u);
  EXPECT_TRUE(archive.IsFileDirectory(0));
  ASSERT_TRUE(archive.OpenFile(0));  // the local header still matches
  EXPECT_EQ(archive.CloseFile(), 1);
}

TEST_F(ZipArchiveTest, AppendingKeepsOldEntriesByteForByte) {
  std::string a = folder_.WriteFile("src/a.txt", SampleData(30000, 4));
  std::string b = folder_.WriteFile("src/b.txt", "bravo");
  std::string path = Zip("app.zip", {a});
  const std::string before = folder_.ReadFile("app.zip");
  {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpen);
    // Opening and closing with no change writes nothing, so the bytes stay identical.
    archive.Close();  // no change: not written
  }
  EXPECT_EQ(folder_.ReadFile("app.zip"), before);
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpen);
  // With one entry, the old central directory starts 22 + 46 + 5 bytes before the end (end record,
  // central record, the name "a.txt"); the new entry's local header must land exactly there.
  uint32_t old_directory = archive.GetCount() == 1 ? static_cast<uint32_t>(before.size() - 22 - 46 - 5) : 0;
  ASSERT_TRUE(archive.AddNewFile(b, kKeepFolders));
  archive.Close();
  const std::string after = folder_.ReadFile("app.zip");
  // Everything before the old directory, which is the first entry's header and data, is
  // byte-for-byte unchanged.
  EXPECT_EQ(after.substr(0, old_directory), before.substr(0, old_directory));
  archive.Open(path, CZipArchive::kOpenReadOnly);
  ASSERT_EQ(archive.GetCount(), 2);
  CZipEntryHeader header;
  archive.GetFileInfo(header, 1);
  EXPECT_EQ(header.GetLocalHeaderOffset(), old_directory);
  EXPECT_EQ(header.GetFileName(), b.substr(1));  // folders kept, leading "/" dropped
  EXPECT_EQ(Extracted(archive, 0), folder_.ReadFile("src/a.txt"));
}

TEST_F(ZipArchiveTest, DeletingMovesTheFollowingEntries) {
  std::vector<std::string> sources;
  for (int i = 0; i < 4; ++i) {
    sources.push_back(folder_.WriteFile("src/f" + std::to_string(i), SampleData(20000 + i * 1000, 10 + i)));
  }
  // Level 0 stores the entries, so each one spans its data plus a 30-byte header and a 2-byte
  // name.
  std::string path = Zip("del.zip", sources, 0);
  std::vector<CZipEntryHeader> old(4);
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpen);
  for (int i = 0; i < 4; ++i) archive.GetFileInfo(old[i], i);
  // Becomes {0, 2}: the duplicate 2 is dropped and 99 is out of range. Entry 2 goes first, then
  // entry 0.
  archive.DeleteFiles({2, 0, 2, 99});
  archive.Close();

  archive.Open(path, CZipArchive::kOpen);
  ASSERT_EQ(archive.GetCount(), 2);
  CZipEntryHeader header;
  // The distance between two neighbouring local headers is exactly the size of the earlier entry,
  // which is what deleting it shifts the later ones down by.
  uint32_t removed0 = old[1].GetLocalHeaderOffset() - old[0].GetLocalHeaderOffset();
  uint32_t removed2 = old[3].GetLocalHeaderOffset() - old[2].GetLocalHeaderOffset();
  archive.GetFileInfo(header, 0);
  EXPECT_EQ(header.GetFileName(), "f1");
  EXPECT_EQ(header.GetLocalHeaderOffset(), old[1].GetLocalHeaderOffset() - removed0);
  archive.GetFileInfo(header, 1);
  EXPECT_EQ(header.GetFileName(), "f3");
  // f3 moved down twice, once for each deleted entry before it.
  EXPECT_EQ(header.GetLocalHeaderOffset(), old[3].GetLocalHeaderOffset() - removed0 - removed2);
  EXPECT_EQ(Extracted(archive, 0), folder_.ReadFile("src/f1"));
  EXPECT_EQ(Extracted(archive, 1), folder_.ReadFile("src/f3"));

  archive.DeleteFiles({1});  // the last entry: the file is cut at its local header
  archive.Close();
  // Cut at f3's local header, the file then gets f1's central record (46 bytes plus the 2-byte
  // name "f1") and the 22-byte end record.
  EXPECT_EQ(std::filesystem::file_size(path), header.GetLocalHeaderOffset() + 46 + 2 + 22);
  EXPECT_EQ(CountEntries(path), 1);
}

TEST_F(ZipArchiveTest, DeletingOutOfOrderEntriesIsRefused) {
  // The last argument makes the local headers lie in an order other than the central records',
  // which the order check refuses.
  std::string bytes = BuildArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}}, "",
                                   "", {1, 0, 2});
  std::string path = folder_.WriteFile("order.zip", bytes);
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpen);
  try {
    archive.DeleteFiles({0});
    ADD_FAILURE() << "deleted out of order";
  } catch (const CZipException& error) {
    EXPECT_EQ(error.cause(), kCauseGeneric);
  }
  archive.Abandon();
  // The refusal comes before any data moves, so Abandon leaves the original bytes.
  EXPECT_EQ(folder_.ReadFile("order.zip"), bytes);

  CZipArchive read_only;
  read_only.Open(folder_.WriteFile("ro.zip", BuildArchive({{"a.txt", "alpha"}})), CZipArchive::kOpenReadOnly);
  // Index 0 is valid, so the call gets past the index filter and reaches the read-only check.
  EXPECT_THROW(read_only.DeleteFiles({0}), platform::FileError);
}

TEST_F(ZipArchiveTest, ExtractionPlacesEntries) {
  std::string path = folder_.WriteFile("x.zip", BuildArchive({
      {"docs/a.txt", "alpha"},
      {"/abs/x.txt", "abs"},
      {"docs/sub", "", 0, false, true, 0x10},
  }));
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpenReadOnly);
  std::string out = folder_.Join("out");
  EXPECT_TRUE(archive.ExtractFile(0, out, kKeepFolders));
  EXPECT_EQ(folder_.ReadFile("out/docs/a.txt"), "alpha");
  // Trailing slashes are stripped from the target folder, and kNameOnly drops "docs/".
  EXPECT_TRUE(archive.ExtractFile(0, out + "/", kNameOnly));
  EXPECT_EQ(folder_.ReadFile("out/a.txt"), "alpha");
  EXPECT_TRUE(archive.ExtractFile(0, out, kNameOnly, "renamed.txt"));
  EXPECT_EQ(folder_.ReadFile("out/renamed.txt"), "alpha");
  EXPECT_TRUE(archive.ExtractFile(1, out, kKeepFolders));
  // The leading "/" is not kept: the entry lands below the target, not at the file-system root.
  EXPECT_EQ(folder_.ReadFile("out/abs/x.txt"), "abs");
  EXPECT_TRUE(archive.ExtractFile(2, out, kKeepFolders));
  EXPECT_TRUE(archive.ExtractFile(2, out, kKeepFolders));  // an existing folder counts as extracted
  EXPECT_TRUE(std::filesystem::is_directory(out + "/docs/sub"));
  // A buffer size of 0, an empty target and an out-of-range index each make PlanExtract return
  // false, without throwing.
  EXPECT_FALSE(archive.ExtractFile(0, out, kKeepFolders, {}, 0));
  EXPECT_FALSE(archive.ExtractFile(0, "", kKeepFolders));
  EXPECT_FALSE(archive.ExtractFile(7, out, kKeepFolders));
}

TEST_F(ZipArchiveTest, ExtractionNeverLeavesTheTargetFolder) {
  std::string out = folder_.Join("out");
  std::filesystem::create_directories(out);
  std::filesystem::create_directories(folder_.Join("elsewhere"));
  // A folder link and a file link inside the target, both pointing into "elsewhere", which must
  // stay empty.
  std::filesystem::create_directory_symlink(folder_.Join("elsewhere"), out + "/link");
  std::filesystem::create_symlink(folder_.Join("elsewhere/file.txt"), out + "/filelink.txt");
  struct Case {
    const char* name;
    RawEntry entry;
    CZipArchive::PathMode path_mode;
  };
  const Case cases[] = {
      {"parent", {"../evil.txt", "x"}, kKeepFolders},
      {"parent inside", {"a/../../evil.txt", "x"}, kKeepFolders},
      {"windows parent", {"..\\evil.txt", "x"}, kKeepFolders},
      {"parent as file name", {"a/..", "x"}, kNameOnly},
      {"through a linked folder", {"link/evil.txt", "x"}, kKeepFolders},
      {"onto a linked file", {"filelink.txt", "x"}, kKeepFolders},
      {"folder through a link", {"link/newdir", "", 0, false, true, 0x10}, kKeepFolders},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder_.WriteFile("evil.zip", BuildArchive({c.entry}));
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    EXPECT_FALSE(archive.ExtractFile(0, out, c.path_mode));
    // OpenEntry refuses while an entry is open, so succeeding here shows each refusal left none
    // open.
    EXPECT_TRUE(archive.OpenFile(0));  // nothing was left open
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Join("elsewhere")));
  EXPECT_FALSE(std::filesystem::exists(folder_.Join("evil.txt")));
  // Nothing was written beside the temporary folder either, as "../evil.txt" would have done.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/../evil.txt"));
}

TEST_F(ZipArchiveTest, AfterAnErrorCompleteEntriesStayReadable) {
  std::string a = folder_.WriteFile("src/a.txt", "alpha");
  std::string b = folder_.WriteFile("src/b.txt", SampleData(50000, 5));
  std::string path = Zip("err.zip", {a});
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpen);
  ASSERT_TRUE(archive.AddNewFile(b, kNameOnly));
  CZipEntryHeader header;
  header.SetFileName("unfinished.txt");
  ASSERT_TRUE(archive.OpenNewFile(header));
  std::string data = SampleData(100000, 6);
  archive.WriteNewFile(data.data(), static_cast<uint32_t>(data.size()));
  // Drops the unfinished entry; the entries finished before it stay in the archive.
  archive.Abandon();  // as a caller does after catching an error

  archive.Open(path, CZipArchive::kOpenReadOnly);
  ASSERT_EQ(archive.GetCount(), 2);
  EXPECT_EQ(Extracted(archive, 0), "alpha");
  EXPECT_EQ(Extracted(archive, 1), folder_.ReadFile("src/b.txt"));
}

TEST_F(ZipArchiveTest, OverlongNamesAreRefusedBeforeTheArchiveChanges) {
  std::string path = Zip("long.zip", {folder_.WriteFile("src/a.txt", "alpha")});
  const std::string before = folder_.ReadFile("long.zip");
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpen);
  CZipEntryHeader header;
  // One character more than the 16-bit name length field can hold (65535).
  header.SetFileName(std::string(65536, 'n'));
  try {
    archive.OpenNewFile(header);
    ADD_FAILURE() << "overlong name accepted";
  } catch (const CZipException& error) {
    EXPECT_EQ(error.cause(), kCauseTooLongFileName);
  }
  archive.Abandon();
  // Refused before any byte is written.
  EXPECT_EQ(folder_.ReadFile("long.zip"), before);
}

TEST_F(ZipArchiveTest, FourGibibyteLimit) {
  // A source file of 4 GiB (sparse) is refused before anything is written.
  std::string huge = folder_.Join("src/huge.bin");
  std::filesystem::create_directories(folder_.Join("src"));
  {
    platform::File file;
    file.Open(huge, platform::FileMode::kCreate);
    // One byte past what a 32-bit size field can hold.
    file.SetLength(0x100000000ull);
  }
  std::string path = Zip("limit.zip", {folder_.WriteFile("src/a.txt", "alpha")});
  const std::string before = folder_.ReadFile("limit.zip");
  {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpen);
    EXPECT_THROW(archive.AddNewFile(huge, kNameOnly), CZipException);
    archive.Abandon();
  }
  EXPECT_EQ(folder_.ReadFile("limit.zip"), before);

  // An archive whose first entry ends just below 4 GiB (its data a sparse hole): a new entry
  // that would cross the limit fails, and the archive keeps its entry and a valid directory.
  const uint32_t size = 0xFFFFE000u;
  std::string near = folder_.Join("near.zip");
  {
    std::string local;
    testing::PutLe32(local, 0x04034b50);
    testing::PutLe16(local, 20);
    testing::PutLe16(local, 0);
    testing::PutLe16(local, 0);
    testing::PutLe32(local, 0);
    // The CRC is never checked, because the entry's data is never read.
    testing::PutLe32(local, 0);  // CRC: never checked here
    testing::PutLe32(local, size);
    testing::PutLe32(local, size);
    testing::PutLe16(local, 1);
    testing::PutLe16(local, 0);
    local += "z";
    std::string tail;
    testing::PutLe32(tail, 0x02014b50);
    testing::PutLe16(tail, 20);
    testing::PutLe16(tail, 20);
    testing::PutLe16(tail, 0);
    testing::PutLe16(tail, 0);
    testing::PutLe32(tail, 0);
    testing::PutLe32(tail, 0);
    testing::PutLe32(tail, size);
    testing::PutLe32(tail, size);
    testing::PutLe16(tail, 1);
    // Two 16-bit fields written as one 32-bit zero; the same is done on the next line.
    testing::PutLe32(tail, 0);  // extra field and comment lengths
    testing::PutLe32(tail, 0);  // disk and internal attributes
    // External attributes: the DOS archive bit, not a folder.
    testing::PutLe32(tail, 0x20);
    // The local header is at offset 0.
    testing::PutLe32(tail, 0);
    tail += "z";
    uint32_t cd_offset = static_cast<uint32_t>(local.size()) + size;
    testing::PutLe32(tail, 0x06054b50);
    // This disk and the directory's disk, both 0.
    testing::PutLe32(tail, 0);
    testing::PutLe16(tail, 1);
    testing::PutLe16(tail, 1);
    // The size of the central directory: 46 bytes plus the one-character name.
    testing::PutLe32(tail, 47);
    testing::PutLe32(tail, cd_offset);
    testing::PutLe16(tail, 0);
    platform::File file;
    file.Open(near, platform::FileMode::kCreate);
    file.Write(local.data(), local.size());
    // Seeking past the written header leaves the data bytes as a hole and puts the directory right
    // after it.
    file.Seek(cd_offset, platform::SeekFrom::kBegin);
    file.Write(tail.data(), tail.size());
  }
  std::string incompressible = folder_.WriteFile("src/noise.bin", SampleData(20000, 7));
  {
    CZipArchive archive;
    archive.Open(near, CZipArchive::kOpen);
    // Level 0 stores the data, so its size cannot shrink below the limit.
    EXPECT_THROW(archive.AddNewFile(incompressible, kNameOnly, CZipArchive::FolderEntry::kAdd, 0), CZipException);
    archive.Abandon();
  }
  CZipArchive archive;
  archive.Open(near, CZipArchive::kOpenReadOnly);
  EXPECT_EQ(archive.GetCount(), 1);
  // The failed append leaves no bytes past the 32-bit range.
  EXPECT_LE(std::filesystem::file_size(near), 0xFFFFFFFFull);
}

TEST_F(ZipArchiveTest, DamagedEntriesRaiseTheirCauses) {
  const std::string data = SampleData(30000, 8);
  const std::string good = BuildArchive({{"a.bin", data, 8}, {"b.txt", "beta"}});
  // Both names ("a.bin" and "b.txt") are 5 characters long, so the data starts at 35, and the two
  // central records begin 2 × 51 bytes before the end record.
  const size_t data_start = 30 + 5;
  const size_t end = good.size() - 22;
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
  const Case cases[] = {
      {"local header offset past the end", with(cd + 42, std::string("\x00\x00\x00\x7F", 4)), kCauseBadZipFile},
      {"local signature broken", with(0, "PK\x03\x09"), kCauseBadZipFile},
      {"compressed size past the end",
       with(cd + 20, std::string("\xFF\xFF\xFF\x00", 4)).replace(18, 4, std::string("\xFF\xFF\xFF\x00", 4)),
       kCauseBadZipFile},
      {"unsupported method", with(cd + 10, std::string("\x0C\x00", 2)).replace(8, 2, std::string("\x0C\x00", 2)),
       kCauseBadZipFile},
      {"corrupt deflate data", with(data_start, std::string(64, '\xFF')), kCauseZlibData},
      {"wrong CRC", with(cd + 16, "\x01\x02\x03\x04").replace(14, 4, "\x01\x02\x03\x04"), kCauseBadCrc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder_.WriteFile("bad.zip", c.bytes);
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    try {
      archive.ExtractFile(0, folder_.Join("out"));
      ADD_FAILURE() << "damage not noticed";
    } catch (const CZipException& error) {
      EXPECT_EQ(error.cause(), c.cause);
    }
    // Releases whatever the failed extraction left open, so entry 1 can be opened.
    archive.AbandonFile();
    EXPECT_TRUE(archive.ExtractFile(1, folder_.Join("out")));  // the next entry still reads
  }
}

TEST_F(ZipArchiveTest, TruncatedDeflateDataEndsWithoutLooping) {
  const std::string data = SampleData(30000, 9);
  std::string bytes = BuildArchive({{"a.bin", data, 8}});
  // Claim more data than the stream holds.
  std::string lying = bytes;
  size_t cd = bytes.size() - 22 - 46 - 5;
  // Central offset 24 and local offset 22 hold the uncompressed size: both now claim 0x00100000
  // bytes, more than the 30000 the stream holds.
  lying.replace(cd + 24, 4, std::string("\x00\x00\x10\x00", 4));
  lying.replace(22, 4, std::string("\x00\x00\x10\x00", 4));
  std::string path = folder_.WriteFile("t.zip", lying);
  CZipArchive liar;
  liar.Open(path, CZipArchive::kOpenReadOnly);
  ASSERT_TRUE(liar.OpenFile(0));
  char buffer[65536];
  uint64_t total = 0;
  uint32_t n = 0;
  while ((n = liar.ReadFile(buffer, sizeof(buffer))) == sizeof(buffer)) total += n;
  total += n;
  EXPECT_EQ(total, data.size());
  // uncompressed_left_ is still above zero, so CloseFile reports that the entry was not read to
  // its end.
  EXPECT_EQ(liar.CloseFile(), -1);
}

TEST_F(ZipArchiveTest, VolumeSetsAreReadAcrossVolumes) {
  // One entry on disk 0 (after the set's 4-byte marker), the directory on disk 1.
  std::string single = BuildArchive({{"a.txt", "alpha"}});
  size_t cd = single.size() - 22 - 46 - 5;
  folder_.WriteFile("set.000", "PK\x07\x08" + single.substr(0, cd));
  std::string last = single.substr(cd, 46 + 5);
  // The marker takes 4 bytes, so the local header starts at offset 4 of disk 0.
  last.replace(42, 4, std::string("\x04\x00\x00\x00", 4));  // local header offset 4 on disk 0
  std::string end = single.substr(single.size() - 22);
  end.replace(4, 4, std::string("\x01\x00\x01\x00", 4));  // this disk 1, directory on disk 1
  end.replace(16, 4, std::string(4, '\0'));                 // directory at the start of disk 1
  std::string path = folder_.WriteFile("set.zip", last + end);
  CZipArchive archive;
  archive.Open(path, CZipArchive::kOpenReadOnly);
  // The test expects -1 from IsSpanMode for an existing volume set that is opened for reading.
  EXPECT_EQ(archive.IsSpanMode(), -1);
  ASSERT_EQ(archive.GetCount(), 1);
  EXPECT_EQ(Extracted(archive, 0), "alpha");
  CZipEntryHeader header;
  EXPECT_FALSE(archive.OpenNewFile(header));  // an existing volume set is not written
}

TEST_F(ZipArchiveTest, SecondOpenOfAWrittenArchiveFails) {
  std::string path = folder_.WriteFile("lock.zip", BuildArchive({{"a.txt", "alpha"}}));
  CZipArchive writer;
  writer.Open(path, CZipArchive::kOpen);
  CZipArchive reader;
  // A failed Open leaves the archive closed.
  EXPECT_THROW(reader.Open(path, CZipArchive::kOpenReadOnly), platform::FileError);
  EXPECT_TRUE(reader.IsClosed());
  writer.Close();
  CZipArchive reader2;
  reader.Open(path, CZipArchive::kOpenReadOnly);
  // Once the writer has closed, two read-only opens of the same file can exist side by side.
  EXPECT_NO_THROW(reader2.Open(path, CZipArchive::kOpenReadOnly));
}

TEST(DeriveEntryNameTest, NamesFollowKeepFoldersAndTop) {
  constexpr auto kAdd = CZipArchive::FolderEntry::kAdd;
  constexpr auto kSkipTop = CZipArchive::FolderEntry::kSkipTop;
  struct Case {
    const char* path;
    CZipArchive::PathMode path_mode;
    CZipArchive::FolderEntry folder_entry;
    const char* name;
  };
  const Case cases[] = {
      {"/data/docs/a.txt", kKeepFolders, kAdd, "data/docs/a.txt"},
      {"/data/docs", kKeepFolders, kSkipTop, "data/docs"},
      {"/data/docs/", kKeepFolders, kSkipTop, "data/docs"},
      {"/data/docs", kNameOnly, kSkipTop, ""},
      {"/data/docs/a.txt", kNameOnly, kAdd, "a.txt"},
      {"/data/docs/sub", kNameOnly, kAdd, "sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CZipArchive::DeriveEntryName(c.path, c.path_mode, c.folder_entry), c.name);
  }
}

}  // namespace
}  // namespace quarnix::zip
