// libFuzzer target: arbitrary bytes opened as an archive, listed, and every entry read to
// memory without and with a password, then extracted to a folder one entry at a time and to
// another all at once (the files created on other threads); then a copy is changed (an
// entry deleted, which moves data by the input's offsets, and one added) and read again.
// Beyond the sanitizers' findings it stops on two faults of its own: an exception other than
// the engine's two, and a file extracted outside the target folder (which lies five folders
// deep in the work folder, so that an escape by up to five ".." lands where it is seen).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/file/file.h"
#include "zip_engine/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using quarnix::zip::CZipArchive;
using quarnix::zip::CZipEntryHeader;
using quarnix::zip::CZipException;

// One work folder per fuzzing process, emptied before every input.
const fs::path& WorkFolder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() /
                    ("quarnix-zip-fuzz-" + std::to_string(std::random_device()()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// False, with nothing left open, when the engine refuses to open `path`.
bool TryOpen(CZipArchive& archive, const std::string& path, CZipArchive::OpenMode mode) {
  try {
    archive.Open(path, mode);
    return true;
  } catch (const CZipException&) {
  } catch (const quarnix::platform::FileError&) {
  }
  return false;
}

// Abandoning an entry still checks its data descriptor, which may raise in turn.
void Abandon(CZipArchive& archive) {
  try {
    archive.AbandonFile();
  } catch (const CZipException&) {
  } catch (const quarnix::platform::FileError&) {
  }
}

void ReadEveryEntry(CZipArchive& archive) {
  static char buffer[65536];
  for (int i = 0; i < archive.GetCount(); ++i) {
    CZipEntryHeader header;
    if (!archive.GetFileInfo(header, i)) std::abort();
    archive.IsFileDirectory(i);
    try {
      if (!archive.OpenFile(i)) continue;
      while (archive.ReadFile(buffer, sizeof(buffer)) == sizeof(buffer)) {
      }
      archive.CloseFile();
    } catch (const CZipException&) {
      Abandon(archive);
    } catch (const quarnix::platform::FileError&) {
      Abandon(archive);
    }
  }
}

void ExtractEveryEntry(CZipArchive& archive, const std::string& target) {
  for (int i = 0; i < archive.GetCount(); ++i) {
    try {
      archive.ExtractFile(i, target);
    } catch (const CZipException&) {
      Abandon(archive);
    } catch (const quarnix::platform::FileError&) {
      Abandon(archive);
    }
  }
}

void ExtractAllAtOnce(CZipArchive& archive, const std::string& target) {
  std::vector<CZipArchive::ExtractRequest> requests(archive.GetCount());
  for (int i = 0; i < archive.GetCount(); ++i) {
    requests[i].index = i;
    requests[i].target_folder = target;
  }
  archive.ExtractFiles(requests);  // errors come back with the outcomes
}

// Deletes the first entry and adds one in a copy opened for writing, then reads the result.
void ChangeAndReread(const fs::path& copy) {
  CZipArchive archive;
  try {
    archive.Open(copy.string(), CZipArchive::kOpen);
    if (archive.GetCount() > 0) archive.DeleteFiles({0});
    archive.SetPassword("password");
    CZipEntryHeader header;
    header.SetFileName("added.txt");
    if (archive.OpenNewFile(header, CZipArchive::kDefaultLevel)) {
      archive.WriteNewFile("added data", 10);
      archive.CloseNewFile();
    }
    archive.Close();
  } catch (const CZipException&) {
    archive.Abandon();
    return;
  } catch (const quarnix::platform::FileError&) {
    archive.Abandon();
    return;
  }
  if (!TryOpen(archive, copy.string(), CZipArchive::kOpenReadOnly)) return;
  archive.SetPassword("password");
  ReadEveryEntry(archive);
  archive.Close();
}

// Everything in the work folder must be the input or lie below a target folder.
void CheckNothingEscaped(const fs::path& work, const std::vector<fs::path>& targets) {
  for (const auto& item : fs::recursive_directory_iterator(work)) {
    const fs::path& path = item.path();
    if (path == work / "in.zip") continue;
    bool inside = false;
    for (const fs::path& target : targets) {
      inside = inside || path == target || path.string().starts_with(target.string() + "/") ||
               (item.is_directory() && target.string().starts_with(path.string() + "/"));
    }
    if (!inside) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& work = WorkFolder();
  for (const auto& item : fs::directory_iterator(work)) fs::remove_all(item.path());
  const std::string archive_path = (work / "in.zip").string();
  const fs::path target = work / "a" / "b" / "c" / "d" / "out";
  const fs::path target_at_once = work / "a" / "b" / "c" / "d" / "at-once";
  {
    std::ofstream out(archive_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directories(target);
  fs::create_directories(target_at_once);

  CZipArchive archive;
  if (!TryOpen(archive, archive_path, CZipArchive::kOpenReadOnly)) return 0;
  ReadEveryEntry(archive);
  archive.SetPassword("password");
  ReadEveryEntry(archive);
  ExtractEveryEntry(archive, target.string());
  ExtractAllAtOnce(archive, target_at_once.string());
  archive.Close();
  CheckNothingEscaped(work, {target, target_at_once});
  fs::copy_file(archive_path, work / "changed.zip");
  ChangeAndReread(work / "changed.zip");
  return 0;
}
