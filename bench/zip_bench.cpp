// ZIP engine micro-benchmarks: opening and listing an archive with the most entries the
// format allows, and the engine's own compress and decompress paths on one entry (the
// whole-command comparisons with Info-ZIP are in scripts/bench_zip.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <random>
#include <string>

#include "zip_engine/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using quarnix::zip::CZipArchive;
using quarnix::zip::CZipEntryHeader;

// A file in the temporary folder, removed when the benchmark program ends.
class BenchFile {
 public:
  explicit BenchFile(const std::string& name)
      : path_((fs::temp_directory_path() / ("quarnix-zip-bench-" + name)).string()) {}
  ~BenchFile() { fs::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// 65535 entries with names of the usual length ("site/images/photo-00042.jpg"), each a few
// stored bytes: the central directory is what the benchmark reads.
const std::string& ManyEntriesArchive() {
  static BenchFile file("many.zip");
  static const bool written = [] {
    CZipArchive archive;
    archive.Open(file.path(), CZipArchive::kCreate);
    for (int i = 0; i < CZipArchive::kMaxEntries; ++i) {
      char name[64];
      std::snprintf(name, sizeof(name), "site/folder%03d/photo-%05d.jpg", i / 1000, i);
      CZipEntryHeader header;
      header.SetFileName(name);
      archive.OpenNewFile(header, 0);
      archive.WriteNewFile(name, 8);
      archive.CloseNewFile();
    }
    archive.Close();
    return true;
  }();
  (void)written;
  return file.path();
}

void BM_OpenAndList65535(benchmark::State& state) {
  const std::string& path = ManyEntriesArchive();
  for (auto _ : state) {
    CZipArchive archive;
    archive.Open(path, CZipArchive::kOpenReadOnly);
    size_t names = 0;
    CZipEntryHeader header;
    for (int i = 0; i < archive.GetCount(); ++i) {
      archive.GetFileInfo(header, i);
      names += header.GetFileNameView().size();
    }
    archive.Close();
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations() * CZipArchive::kMaxEntries);
}
BENCHMARK(BM_OpenAndList65535)->Unit(benchmark::kMillisecond);

// 4 MB of text that deflates about 3:1, like the corpus of scripts/bench_zip.sh.
const std::string& SampleData() {
  static const std::string data = [] {
    std::mt19937 generator(1);
    const char* words[] = {"archive", "entry", "the", "of", "central", "directory", "and",
                           "a", "record", "data", "volume", "to", "header", "in", "file"};
    std::string text;
    while (text.size() < (4u << 20)) {
      text += words[generator() % 15];
      text += generator() % 11 == 0 ? ".\n" : " ";
    }
    return text;
  }();
  return data;
}

void WriteEntry(const std::string& path, int level) {
  const std::string& data = SampleData();
  CZipArchive archive;
  archive.Open(path, CZipArchive::kCreate);
  CZipEntryHeader header;
  header.SetFileName("sample.txt");
  archive.OpenNewFile(header, level);
  for (size_t at = 0; at < data.size(); at += 65535) {
    archive.WriteNewFile(data.data() + at, static_cast<uint32_t>(std::min<size_t>(65535, data.size() - at)));
  }
  archive.CloseNewFile();
  archive.Close();
}

void BM_WriteEntry(benchmark::State& state) {
  BenchFile file("write.zip");
  for (auto _ : state) WriteEntry(file.path(), static_cast<int>(state.range(0)));
  state.SetBytesProcessed(state.iterations() * SampleData().size());
}
BENCHMARK(BM_WriteEntry)->Arg(0)->Arg(1)->Arg(-1)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_ReadEntry(benchmark::State& state) {
  BenchFile file("read.zip");
  WriteEntry(file.path(), static_cast<int>(state.range(0)));
  static char buffer[65535];
  for (auto _ : state) {
    CZipArchive archive;
    archive.Open(file.path(), CZipArchive::kOpenReadOnly);
    archive.OpenFile(0);
    while (archive.ReadFile(buffer, sizeof(buffer)) == sizeof(buffer)) {
    }
    archive.CloseFile();
    archive.Close();
  }
  state.SetBytesProcessed(state.iterations() * SampleData().size());
}
BENCHMARK(BM_ReadEntry)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace
