// AddNewFiles on several threads: the archive, the results and every error are exactly what
// one thread gives. These tests also run under ThreadSanitizer (scripts/test.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/file/file.h"
#include "platform/testing/temp_folder.h"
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

}  // namespace
}  // namespace quarnix::zip
