#include "zip_component/zip_operation.h"

#include <string_view>
#include <vector>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"
#include "platform/file/file.h"
#include "platform/file/file_attributes.h"
#include "platform/file_system/file_system.h"
#include "platform/path/path.h"
#include "platform/text/text.h"
#include "shared/system_helpers.h"
#include "zip_component/engine_errors.h"
#include "zip_engine/zip_archive.h"

namespace quarnix::qelzip {
namespace {

using zip::CZipArchive;

constexpr int kLevel = CZipArchive::kDefaultLevel;
constexpr uint32_t kBufferSize = 65535;

using FileList = std::vector<CZipArchive::NewFile>;

// The files are collected first and added in one call, so that the engine can compress the
// next ones while it writes.
void AddFile(FileList& files, const std::string& path, bool keep_folders, bool top) {
  files.push_back({path,
                   keep_folders ? CZipArchive::PathMode::kKeepFolders : CZipArchive::PathMode::kNameOnly,
                   top ? CZipArchive::FolderEntry::kSkipTop : CZipArchive::FolderEntry::kAdd, kLevel});
}

// The folder's own entry, its files in search order, then each sub-folder depth first.
void AddFolderTree(FileList& files, std::string_view folder_path, bool keep_folders, bool top,
                   bool sub_folders) {
  const std::string folder(platform::WithoutTrailingSlashes(folder_path));
  std::vector<platform::FoundFile> found;
  platform::FindFiles(platform::JoinPath(folder, "*.*"), &found);
  AddFile(files, folder, keep_folders, top);

  struct SubFolder {
    std::string path;
    bool is_link;
  };
  std::vector<SubFolder> sub;
  for (const platform::FoundFile& entry : found) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string path = platform::JoinPath(folder, entry.name);
    // A linked file is left out: the folder a script may zip holds the link, not what it
    // leads to, which may be another site's file.
    const bool is_link = platform::IsSymbolicLink(path);
    if (entry.is_folder) {
      sub.push_back({std::move(path), is_link});
    } else if (!is_link) {
      AddFile(files, path, keep_folders, false);
    }
  }
  if (!sub_folders) return;
  for (const SubFolder& entry : sub) {
    // A linked folder is stored as an empty folder entry: following links could walk a loop
    // without end and fill the disk.
    if (entry.is_link) {
      AddFile(files, entry.path, keep_folders, false);
    } else {
      AddFolderTree(files, entry.path, keep_folders, false, true);
    }
  }
}

}  // namespace

std::string RunZip(const ZipSettings& settings) {
  const bool keep_folders = settings.use_path != 0;
  const bool exists = shared::SystemHelpers::FileExists(settings.zip_file);
  const bool append = settings.create_new == 0 && exists;
  // A new archive is written under a temporary name beside its final one and takes that name
  // only when complete, so a failure leaves no empty or partial archive and an archive it was
  // to replace stays as it was. That one is held meanwhile as writing it in place would hold
  // it: a read-only archive, or one in use, is refused as before.
  platform::File replaced;
  if (!append && exists) {
    try {
      replaced.Open(settings.zip_file, platform::FileMode::kReadWrite);
    } catch (...) {
      return CannotOpenMessage(settings.zip_file);
    }
  }
  const std::string written =
      append ? settings.zip_file : platform::TemporaryNameBeside(settings.zip_file);
  std::string failure;
  {
    CZipArchive archive;
    try {
      archive.Open(written, append ? CZipArchive::kOpen : CZipArchive::kCreate, 0);
    } catch (...) {
      if (!append) platform::RemoveFile(written);
      return CannotOpenMessage(settings.zip_file);
    }
    FileList files;
    for (const std::string& file : settings.files) AddFile(files, file, keep_folders, false);
    for (const std::string& folder : settings.folders) {
      AddFolderTree(files, folder, keep_folders, true, settings.sub_folders != 0);
    }
    try {
      if (!settings.password.empty()) archive.SetPassword(settings.password);
      archive.AddNewFiles(files, kBufferSize);
      archive.Close();
    } catch (...) {
      // An archive appended to is abandoned as it goes out of scope: its complete entries stay.
      failure = DescribeCurrentError();
    }
  }
  if (failure.empty() && !append) {
    const int code = platform::MovePathReplacing(written, settings.zip_file);
    if (code != platform::kErrorSuccess) failure = platform::Trim(platform::ErrorText(code));
  }
  if (failure.empty()) return "";
  if (!append) platform::RemoveFile(written);
  return "Cannot write zip file " + settings.zip_file + ": " + failure;
}

}  // namespace quarnix::qelzip
