// AddNewFiles and ExtractFile on several threads: the archive, the files, the results and
// every error are exactly what one thread gives. These tests also run under ThreadSanitizer
// (scripts/test.sh).
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "platform/file/file.h"
#include "platform/testing/temp_folder.h"
#include "zip_engine/test_archive.h"
#include "zip_engine/zip_archive.h"

namespace quarnix::zip {
namespace {

using NewFile = CZipArchive::NewFile;
constexpr auto kNameOnly = CZipArchive::PathMode::kNameOnly;
constexpr size_t kLimit = 65536;  // small, so that a few hundred kilobytes go in blocks

std::string Text(size_t size, unsigned seed) {
  static const char* const kWords[] = {"archive ", "entry ", "deflate ", "block ", "thread ",
                                       "order\n", "central ", "directory "};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % 8];
  text.resize(size);
  return text;
}

std::string Random(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class ZipArchiveThreadsTest : public ::testing::Test {
 protected:
  // Many small files at every level, files in blocks (one, several, exactly two blocks), an
  // empty file, a folder, a missing file and a file another holder keeps locked.
  std::vector<NewFile> SampleFiles() {
    std::vector<NewFile> files;
    const int levels[] = {-1, 0, 1, 9};
    for (int i = 0; i < 120; ++i) {
      const std::string name = "small" + std::to_string(i) + ".txt";
      const std::string content = i % 7 == 0 ? Random(i * 97, i) : Text(i * 301, i);
      files.push_back({folder_.WriteFile("src/" + name, content), kNameOnly,
                       CZipArchive::FolderEntry::kAdd, levels[i % 4]});
      if (i == 30) files.push_back({folder_.WriteFile("src/large.txt", Text(3u << 20, 1)), kNameOnly});
      if (i == 50) files.push_back({folder_.WriteFile("src/two.bin", Random(2u << 20, 2)), kNameOnly});
      if (i == 60) files.push_back({folder_.WriteFile("src/empty.txt", ""), kNameOnly});
      if (i == 70) files.push_back({folder_.Join("src"), kNameOnly});
      if (i == 80) files.push_back({folder_.Join("src/missing.txt"), kNameOnly});
      if (i == 90) files.push_back({locked_path_, kNameOnly});
      if (i == 100) {
        files.push_back({folder_.WriteFile("src/stored-large.txt", Text(kLimit * 3, 3)), kNameOnly,
                         CZipArchive::FolderEntry::kAdd, 0});
      }
    }
    return files;
  }

  // Creates `name` from `files` with `threads`; the results, or the error's description.
  std::string Create(const std::string& name, const std::vector<NewFile>& files, int threads,
                     const std::string& password = {}) {
    CZipArchive archive;
    archive.Open(folder_.Join(name), CZipArchive::kCreate);
    archive.SetThreadCount(threads);
    archive.SetWholeEntryLimit(kLimit);
    archive.SetPassword(password);
    std::string outcome;
    try {
      for (bool added : archive.AddNewFiles(files)) outcome += added ? '+' : '-';
      archive.Close();
    } catch (const CZipException& error) {
      outcome = "CZipException " + std::to_string(error.cause());
    } catch (const platform::FileError& error) {
      outcome = "FileError " + std::to_string(error.code());
    }
    return outcome;
  }

  quarnix::testing::TempFolder folder_;
  const std::string locked_path_ = folder_.WriteFile("src/locked.txt", "held by another");
};

TEST_F(ZipArchiveThreadsTest, AnyThreadCountWritesTheSameArchive) {
  platform::File holder;
  holder.Open(locked_path_, platform::FileMode::kReadWrite);  // unreadable for the engine
  const std::vector<NewFile> files = SampleFiles();
  const std::string one = Create("one.zip", files, 1);
  // The missing file is left out; the locked one becomes an empty entry; both give false.
  std::string expected(files.size(), '+');
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].source_path.ends_with("missing.txt") || files[i].source_path == locked_path_) {
      expected[i] = '-';
    }
  }
  EXPECT_EQ(one, expected);
  for (int threads : {2, 3}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Create("many.zip", files, threads), one);
    EXPECT_TRUE(ReadAll(folder_.Join("many.zip")) == ReadAll(folder_.Join("one.zip")));
  }

  // Every entry reads back, whole or piece by piece.
  CZipArchive archive;
  archive.Open(folder_.Join("many.zip"), CZipArchive::kOpenReadOnly);
  ASSERT_EQ(archive.GetCount(), static_cast<int>(files.size()) - 1);
  for (size_t limit : {kLimit, CZipArchive::kDefaultWholeEntryLimit}) {
    archive.SetWholeEntryLimit(limit);
    const std::string out = folder_.Join("out" + std::to_string(limit));
    for (int i = 0; i < archive.GetCount(); ++i) ASSERT_TRUE(archive.ExtractFile(i, out)) << i;
    for (const NewFile& file : files) {
      const std::string name = std::filesystem::path(file.source_path).filename();
      if (name == "missing.txt" || name == "src") continue;
      const std::string content = file.source_path == locked_path_ ? "" : ReadAll(file.source_path);
      EXPECT_TRUE(ReadAll(out + "/" + name) == content) << name;
    }
  }
}

TEST_F(ZipArchiveThreadsTest, EncryptedEntriesTakeTheSameWays) {
  // The encryption header is random, so archives differ; what they hold does not.
  const std::vector<NewFile> files = {
      {folder_.WriteFile("src/a.txt", Text(kLimit * 5, 4)), kNameOnly},
      {folder_.WriteFile("src/b.txt", Text(1000, 5)), kNameOnly},
  };
  ASSERT_EQ(Create("e.zip", files, 2, "pw"), "++");
  CZipArchive archive;
  archive.Open(folder_.Join("e.zip"), CZipArchive::kOpenReadOnly);
  archive.SetPassword("pw");
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(archive.ExtractFile(i, folder_.Join("out")));
  EXPECT_TRUE(ReadAll(folder_.Join("out/a.txt")) == ReadAll(files[0].source_path));
  EXPECT_TRUE(ReadAll(folder_.Join("out/b.txt")) == ReadAll(files[1].source_path));
}

// A failure at one file is raised at that file's turn, whatever was prepared ahead of it; the
// entries before it stay, nothing after it is written.
TEST_F(ZipArchiveThreadsTest, AFailureComesAtItsTurnAndEndsTheArchiveThere) {
  const std::string huge = folder_.Join("src/huge.bin");
  std::filesystem::create_directories(folder_.Join("src"));
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, (uint64_t{1} << 32) + 1);  // sparse
  struct Case {
    const char* name;
    std::string path;
    const char* error;
  };
  const Case cases[] = {
      {"too large for the format", huge, "CZipException 1"},
      {"read error inside the file", "/proc/self/mem", "FileError 1117"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<NewFile> files;
    for (int i = 0; i < 40; ++i) {
      if (i == 25) files.push_back({c.path, kNameOnly});
      const std::string name = "f" + std::to_string(i) + ".txt";
      files.push_back({folder_.WriteFile("src/" + name, Text(i * 500 + (i == 20 ? kLimit * 3 : 0), i)),
                       kNameOnly});
    }
    EXPECT_EQ(Create("one.zip", files, 1), c.error);
    EXPECT_EQ(Create("two.zip", files, 2), c.error);
    EXPECT_TRUE(ReadAll(folder_.Join("one.zip")) == ReadAll(folder_.Join("two.zip")));
    CZipArchive archive;
    archive.Open(folder_.Join("two.zip"), CZipArchive::kOpenReadOnly);
    ASSERT_EQ(archive.GetCount(), 25);
    CZipEntryHeader header;
    archive.GetFileInfo(header, 24);
    EXPECT_EQ(header.GetFileName(), "f24.txt");
  }
}

// Entries after the first 120 of ExtractThreadsTest: each depends on what an entry before it,
// or the target, leaves on disk.
struct OnDisk {
  const char* name;
  std::string data;
  uint32_t attributes = 0x20;
  uint16_t method = 8;
  bool wrong_crc = false;
};
const OnDisk kOnDisk[] = {
    {"made/", "", 0x10},                          // 120: a folder entry makes the folder
    {"made/a.txt", "in a folder an entry made"},  // 121
    {"implicit/deep/b.txt", "its folders made on the way"},
    {"implicit/deep/c.txt", "in a folder the entry before made"},
    {"lnk", "/outside", 0xA1FF0020},  // 124: a link's entry becomes a plain file
    {"lnk/f.txt", "cannot pass through that file"},
    {"dup/d.txt", "first"},  // 126: the same name three times
    {"dup/d.txt", "second, read-only", 0x21},
    {"dup/d.txt", "third cannot replace it"},
    {"clash", "a file"},  // 129: then a folder entry and a file by its name
    {"clash/", "", 0x10},
    {"clash/in.txt", "cannot go below a file"},
    {"ro/f.txt", "cannot replace a read-only file"},  // 132: the target holds these three
    {"hl/a.txt", "through one name"},
    {"hl2/b.txt", "through the other name, last"},
    {"pre/linked.txt", "not through a link at the name itself"},
    {"empty.txt", ""},  // 136
    {"stored-bad.txt", "stored, with a wrong CRC", 0x20, 0, true},
    {"top.txt", "in the target itself"},
};

// Extracting reads and inflates the next entries ahead on the other threads, and ExtractFiles
// also creates the files on them. Whatever goes wrong is still met at its entry's turn, in the
// same order, leaving the same files.
class ExtractThreadsTest : public ::testing::Test {
 protected:
  static constexpr int kBadCrc = 30;
  static constexpr int kDamaged = 45;
  static constexpr int kBlocked = 60;
  static constexpr int kThroughLink = 75;
  static constexpr int kSpoiledDescriptor = 90;
  static constexpr int kSpoiledLocalHeader = 106;
  static constexpr int kCount = 120 + static_cast<int>(std::size(kOnDisk));

  // Small entries in folders, some with descriptors, stored ones, one over the whole-entry
  // limit, and the troubles: a wrong CRC, damaged data, a name a folder already takes, a name
  // through a symbolic link, a descriptor and a local header that contradict the central
  // header; then kOnDisk.
  void SetUp() override {
    std::vector<testing::RawEntry> entries;
    for (int i = 0; i < 120; ++i) {
      testing::RawEntry entry;
      entry.name = "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt";
      entry.data = Text(i * 211 + 1 + (i == 100 ? kLimit * 2 : 0), i);
      entry.method = i % 11 == 0 ? 0 : 8;
      entry.descriptor = i % 5 == 0;
      if (i == kBadCrc) entry.wrong_crc = true;
      if (i == kDamaged) entry.damaged_data = true;
      if (i == kBlocked) entry.name = "blocked/f.txt";
      if (i == kThroughLink) entry.name = "link/f.txt";
      if (i == 10) {
        entry.name = "d0/";
        entry.data.clear();
        entry.external_attributes = 0x10;
      }
      entries.push_back(entry);
    }
    for (const OnDisk& on_disk : kOnDisk) {
      testing::RawEntry entry;
      entry.name = on_disk.name;
      entry.data = on_disk.data;
      entry.external_attributes = on_disk.attributes;
      entry.method = on_disk.method;
      entry.wrong_crc = on_disk.wrong_crc;
      entries.push_back(entry);
    }
    std::string bytes = testing::BuildArchive(entries);
    // The descriptor's CRC (it follows "PK\7\8") no longer matches; the data itself is sound.
    const std::string name = entries[kSpoiledDescriptor].name;
    const size_t local = bytes.find(name) + name.size();
    bytes[bytes.find("PK\x07\x08", local) + 4] ^= 1;
    // The local header's CRC (14 bytes into it) no longer matches; data and central header do.
    bytes[bytes.find(entries[kSpoiledLocalHeader].name) - 30 + 14] ^= 1;
    archive_path_ = folder_.WriteFile("a.zip", bytes);
    std::filesystem::create_directories(folder_.Join("outside"));
  }

  // A fresh target holding a folder where an entry's file goes, a link on an entry's way, a
  // read-only file, one file under two names and a link at an entry's own name.
  void PrepareTarget(const std::string& target) {
    std::filesystem::create_directories(target + "/blocked/f.txt");
    std::filesystem::create_symlink(folder_.Join("outside"), target + "/link");
    std::filesystem::create_directories(target + "/ro");
    std::filesystem::create_directories(target + "/hl");
    std::filesystem::create_directories(target + "/hl2");
    std::filesystem::create_directories(target + "/pre");
    std::ofstream(target + "/ro/f.txt") << "kept";
    std::filesystem::permissions(target + "/ro/f.txt", std::filesystem::perms::owner_read);
    std::ofstream(target + "/hl/a.txt") << "before";
    std::filesystem::create_hard_link(target + "/hl/a.txt", target + "/hl2/b.txt");
    std::filesystem::create_symlink(folder_.Join("outside/linked.txt"), target + "/pre/linked.txt");
  }

  CZipArchive& OpenArchive(CZipArchive& archive, int threads) {
    archive.Open(archive_path_, CZipArchive::kOpenReadOnly);
    archive.SetThreadCount(threads);
    archive.SetWholeEntryLimit(kLimit);
    return archive;
  }

  // "+" or "-" as ExtractFile returned, else the error raised.
  static std::string Mark(bool extracted, const std::exception_ptr& error) {
    if (!error) return extracted ? "+" : "-";
    try {
      std::rethrow_exception(error);
    } catch (const CZipException& raised) {
      return "CZipException " + std::to_string(raised.cause());
    } catch (const platform::FileError& raised) {
      return "FileError " + std::to_string(raised.code());
    }
  }

  // Extracts `indices` in order, one ExtractFile call each, below a fresh target with
  // `threads`: one mark per entry.
  std::vector<std::string> Extract(const std::vector<int>& indices, int threads, const std::string& target) {
    PrepareTarget(target);
    CZipArchive archive;
    OpenArchive(archive, threads);
    std::vector<std::string> outcome;
    for (int i : indices) {
      try {
        outcome.push_back(Mark(archive.ExtractFile(i, target), nullptr));
      } catch (...) {
        outcome.push_back(Mark(false, std::current_exception()));
        archive.AbandonFile();
      }
    }
    return outcome;
  }

  // The same with one ExtractFiles call; `stop` marks the entry whose failure ends it.
  std::vector<std::string> ExtractMany(const std::vector<int>& indices, int threads,
                                       const std::string& target, int stop = -1) {
    PrepareTarget(target);
    CZipArchive archive;
    OpenArchive(archive, threads);
    std::vector<CZipArchive::ExtractRequest> requests;
    for (int i : indices) {
      CZipArchive::ExtractRequest request;
      request.index = i;
      request.target_folder = target;
      request.stop_on_failure = i == stop;
      requests.push_back(request);
    }
    std::vector<std::string> outcome;
    for (const CZipArchive::ExtractOutcome& result : archive.ExtractFiles(requests)) {
      outcome.push_back(Mark(result.extracted, result.error));
    }
    return outcome;
  }

  // Every file below `target`, with its content, in name order.
  static std::string Tree(const std::string& target) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(target)) {
      const std::string relative = std::filesystem::relative(item.path(), target);
      files[relative] = item.is_symlink()         ? "<link>"
                        : item.is_regular_file() ? ReadAll(item.path()) + Permissions(item.path())
                                                 : "<folder>";
    }
    std::string tree;
    for (const auto& [name, content] : files) tree += name + ":" + std::to_string(content.size()) + ":" + content + "\n";
    return tree;
  }

  static std::string Permissions(const std::filesystem::path& path) {
    const auto perms = std::filesystem::status(path).permissions();
    return (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none ? " (read-only)" : "";
  }

  quarnix::testing::TempFolder folder_;
  std::string archive_path_;
};

std::vector<int> Forward(int count) {
  std::vector<int> forward;
  for (int i = 0; i < count; ++i) forward.push_back(i);
  return forward;
}

TEST_F(ExtractThreadsTest, ErrorsAndFilesAreThoseOfOneThread) {
  std::vector<int> forward = Forward(kCount), backward, every_third;
  backward.assign(forward.rbegin(), forward.rend());
  for (int i = 0; i < kCount; i += 3) every_third.push_back(i);
  std::vector<int> twice = forward;
  twice.insert(twice.end(), forward.begin(), forward.end());
  const struct {
    const char* name;
    std::vector<int> indices;
  } orders[] = {{"forward", forward}, {"backward", backward}, {"every third", every_third},
                {"twice over the same files", twice}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    const std::vector<std::string> one = Extract(order.indices, 1, folder_.Join(std::string("one-") + order.name));
    const std::string tree = Tree(folder_.Join(std::string("one-") + order.name));
    for (int threads : {2, 3}) {
      const std::string target = folder_.Join(order.name + std::to_string(threads));
      EXPECT_EQ(Extract(order.indices, threads, target), one) << threads;
      EXPECT_TRUE(Tree(target) == tree) << threads;
    }
    for (int threads : {1, 2, 3}) {
      const std::string target = folder_.Join(order.name + std::string(" at once ") + std::to_string(threads));
      EXPECT_EQ(ExtractMany(order.indices, threads, target), one) << threads;
      EXPECT_TRUE(Tree(target) == tree) << threads;
    }
  }
  // What each trouble gives, read in order.
  std::vector<std::string> expected(kCount, "+");
  expected[kBadCrc] = "CZipException 11";
  expected[kDamaged] = "CZipException 6";  // zlib's data error
  expected[kBlocked] = "FileError 5";      // a folder holds its name
  expected[kThroughLink] = "-";
  expected[kSpoiledDescriptor] = "CZipException 10";
  expected[kSpoiledLocalHeader] = "CZipException 10";
  expected[125] = "FileError 3";   // below the file the link's entry became
  expected[128] = "FileError 5";   // the name's file was made read-only by the entry before
  expected[131] = "FileError 3";   // below a file
  expected[132] = "FileError 5";   // a read-only file in the target
  expected[135] = "-";             // a link at the name itself
  expected[137] = "CZipException 11";
  for (const bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "at once" : "one by one");
    const std::string check = at_once ? "check at once" : "check";
    const std::vector<std::string> outcome =
        at_once ? ExtractMany(forward, 2, folder_.Join(check)) : Extract(forward, 2, folder_.Join(check));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(outcome[i], expected[i]) << i;
    // The file with the wrong CRC keeps all its data, as with one thread; nothing went outside.
    EXPECT_EQ(folder_.ReadFile(check + "/d2/f30.txt").size(), 30u * 211 + 1);
    EXPECT_EQ(folder_.ReadFile(check + "/stored-bad.txt"), "stored, with a wrong CRC");
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Join("outside")));
    // Later entries win, in order, whichever name they reach a file by.
    EXPECT_EQ(folder_.ReadFile(check + "/dup/d.txt"), "second, read-only");
    EXPECT_EQ(folder_.ReadFile(check + "/hl/a.txt"), "through the other name, last");
    EXPECT_EQ(folder_.ReadFile(check + "/ro/f.txt"), "kept");
  }
}

// A failure of an entry marked to stop ends the call there: nothing after it is written.
TEST_F(ExtractThreadsTest, AStopEndsTheCallAtItsEntry) {
  const std::vector<int> forward = Forward(kCount);
  for (const int stop : {kThroughLink, 128}) {
    SCOPED_TRACE(stop);
    const std::vector<int> before(forward.begin(), forward.begin() + stop + 1);
    const std::vector<std::string> one = Extract(before, 1, folder_.Join("one" + std::to_string(stop)));
    const std::string many = folder_.Join("many" + std::to_string(stop));
    EXPECT_EQ(ExtractMany(forward, 2, many, stop), one);
    EXPECT_TRUE(Tree(many) == Tree(folder_.Join("one" + std::to_string(stop))));
  }
}

}  // namespace
}  // namespace quarnix::zip
