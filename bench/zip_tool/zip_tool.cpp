// A command-line driver of the ZIP engine for whole-command benchmarks beside Info-ZIP:
//   quarnix_zip_tool create ARCHIVE [-LEVEL] PATH...   folders recursively, names as given
//   quarnix_zip_tool extract ARCHIVE FOLDER            every entry, folders kept
//   quarnix_zip_tool list ARCHIVE                      one name per line
// It uses the engine exactly as the component does (AddNewFiles, and ExtractFiles with a
// 65535-byte buffer), so its figures are the component's minus the gate.
#include <cstdio>
#include <cctype>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/file.h"
#include "zip_engine/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using quarnix::zip::CZipArchive;
using quarnix::zip::CZipEntryHeader;

// Every path given is queued, and for a folder also everything below it in the iterator's order,
// each with folders kept, folder entries added and the one level; AddNewFiles is read as one flag
// per queued file in the same order, and each false flag is reported by its source path, so any
// failure gives exit status 1.
int Create(const std::string& archive_path, int level, const std::vector<std::string>& paths) {
  CZipArchive archive;
  archive.Open(archive_path, CZipArchive::kCreate);
  std::vector<CZipArchive::NewFile> files;
  auto add = [&](const std::string& path) {
    files.push_back({path, CZipArchive::PathMode::kKeepFolders, CZipArchive::FolderEntry::kAdd, level});
  };
  for (const std::string& path : paths) {
    add(path);
    // Only folders are walked; a plain file or a missing path is queued once and left to
    // AddNewFiles to judge.
    if (!fs::is_directory(path)) continue;
    for (const auto& item : fs::recursive_directory_iterator(path)) add(item.path().string());
  }
  const std::vector<bool> added = archive.AddNewFiles(files);
  int failures = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    if (added[i]) continue;
    std::fprintf(stderr, "not added: %s\n", files[i].source_path.c_str());
    ++failures;
  }
  archive.Close();
  return failures == 0 ? 0 : 1;
}

// One request per entry, index i into the same target folder, lets ExtractFiles take the whole
// archive in one call; outcomes are read by the same index, and a failed entry's name is read back
// from its header.
int Extract(const std::string& archive_path, const std::string& folder) {
  CZipArchive archive;
  archive.Open(archive_path, CZipArchive::kOpenReadOnly);
  std::vector<CZipArchive::ExtractRequest> requests(archive.GetCount());
  for (int i = 0; i < archive.GetCount(); ++i) {
    requests[i].index = i;
    requests[i].target_folder = folder;
  }
  const std::vector<CZipArchive::ExtractOutcome> outcomes = archive.ExtractFiles(requests);
  int failures = 0;
  for (int i = 0; i < archive.GetCount(); ++i) {
    if (outcomes[i].extracted) continue;
    CZipEntryHeader header;
    archive.GetFileInfo(header, i);
    std::fprintf(stderr, "not extracted: %s\n", header.GetFileName().c_str());
    ++failures;
  }
  archive.Close();
  return failures == 0 ? 0 : 1;
}

// Names come out in the archive's index order, and the status is 0 whenever opening and reading
// throw nothing.
int List(const std::string& archive_path) {
  CZipArchive archive;
  archive.Open(archive_path, CZipArchive::kOpenReadOnly);
  for (int i = 0; i < archive.GetCount(); ++i) {
    CZipEntryHeader header;
    archive.GetFileInfo(header, i);
    std::printf("%s\n", header.GetFileName().c_str());
  }
  archive.Close();
  return 0;
}

// Status 2 sets bad usage apart from the status 1 of a command that ran and failed.
int Usage() {
  std::fprintf(stderr,
               "usage: quarnix_zip_tool create ARCHIVE [-LEVEL] PATH...\n"
               "       quarnix_zip_tool extract ARCHIVE FOLDER\n"
               "       quarnix_zip_tool list ARCHIVE\n");
  return 2;
}

}  // namespace

// Fewer than two arguments, an unknown command, or extract without exactly one folder all fall
// through to the usage text.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return Usage();
  try {
    if (args[0] == "create") {
      int level = CZipArchive::kDefaultLevel;
      size_t first = 2;
      // A level is taken only from a third argument of exactly a dash and one digit, so "-5" gives
      // level 5 and the paths start after it; "-10" or "-x" stays a path, and without such an
      // argument the engine's default level applies and the paths start at the third argument.
      if (args.size() > 2 && args[2].size() == 2 && args[2][0] == '-' &&
          std::isdigit(static_cast<unsigned char>(args[2][1]))) {
        level = args[2][1] - '0';
        first = 3;
      }
      return Create(args[1], level, std::vector<std::string>(args.begin() + first, args.end()));
    }
    if (args[0] == "extract" && args.size() == 3) return Extract(args[1], args[2]);
    // Any arguments after the archive are ignored.
    if (args[0] == "list") return List(args[1]);
  } catch (const quarnix::zip::CZipException& error) {
    std::fprintf(stderr, "%s: %s\n", error.path().c_str(), error.GetErrorDescription().c_str());
    return 1;
  } catch (const quarnix::platform::FileError& error) {
    std::fprintf(stderr, "%s: file error %d\n", error.path().c_str(), error.code());
    return 1;
  }
  return Usage();
}
