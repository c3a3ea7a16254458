#include "zip_component/archive_operations.h"

#include <algorithm>
#include <string_view>

#include "platform/path/path.h"
#include "platform/text/text.h"
#include "zip_component/engine_errors.h"
#include "zip_component/unique_name.h"
#include "zip_engine/zip_archive.h"

namespace quarnix::qelzip {
namespace {

using zip::CZipArchive;
using zip::CZipEntryHeader;

constexpr uint32_t kBufferSize = 65535;
constexpr char kNoEntries[] = "No file or folder exists in given zip file";
constexpr char kPasswordRequired[] = "Password required to extract given zip file";

// Opens the archive; false (with nothing left open) when it cannot be opened or its central
// directory cannot be read.
bool OpenArchive(CZipArchive& archive, const std::string& path, CZipArchive::OpenMode mode) {
  try {
    archive.Open(path, mode, 0);
    return true;
  } catch (...) {
    return false;
  }
}

EntryDescription Describe(const CZipEntryHeader& header, std::string saved_name) {
  EntryDescription item;
  item.name = header.GetFileName();
  item.type = header.IsDirectory() ? "Dir" : "File";
  item.size = static_cast<int32_t>(header.GetUncompressedSize());
  item.saved_name = std::move(saved_name);
  item.password_required = header.IsEncrypted() ? "Yes" : "No";
  return item;
}

// One extraction; an engine error abandons the entry and counts as a failed extraction.
bool TryExtract(CZipArchive& archive, int index, const std::string& folder, bool keep_folders,
                const std::string& new_name, const std::string& password) {
  try {
    if (!password.empty()) archive.SetPassword(password);
    const auto path_mode =
        keep_folders ? CZipArchive::PathMode::kKeepFolders : CZipArchive::PathMode::kNameOnly;
    return archive.ExtractFile(index, folder, path_mode, new_name, kBufferSize);
  } catch (...) {
    try {
      archive.AbandonFile();
    } catch (...) {
      // The entry is given up either way.
    }
    return false;
  }
}

bool HasParentComponent(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Extracts under a free name beside what the target already holds; the saved name, or "".
std::string ExtractUnique(CZipArchive& archive, int index, const std::string& name,
                          const ZipSettings& settings) {
  // The entry's name becomes part of the folder the engine writes into, where the engine's own
  // check of the name no longer sees it: a ".." would leave the target folder.
  if (HasParentComponent(name)) return "";
  const std::string free_path = MakeUniqueName(platform::JoinPath(settings.target_path, name));
  const std::string folder(platform::ParentFolder(free_path));
  const std::string last(platform::LastComponent(free_path));
  if (!TryExtract(archive, index, folder, false, last, settings.password)) return "";
  return last;
}

bool NamedInList(std::string_view name, const std::vector<std::string>& files) {
  const std::string_view trimmed = platform::TrimView(name);
  return std::any_of(files.begin(), files.end(), [&](const std::string& item) {
    return platform::EqualsNoCase(platform::TrimView(item), trimmed);
  });
}

// Extracts the entries `indices` (with their `headers`) in order, each into the target path
// with its folders, all in one call so that the engine can create files on both cores; whether
// each was extracted, up to a stop. An engine error counts as a failed extraction.
std::vector<bool> ExtractInOrder(CZipArchive& archive, const std::vector<int>& indices,
                                 const std::vector<CZipEntryHeader>& headers,
                                 const ZipSettings& settings, bool stop_at_encrypted_failure) {
  std::vector<CZipArchive::ExtractRequest> requests;
  requests.reserve(indices.size());
  for (size_t k = 0; k < indices.size(); ++k) {
    CZipArchive::ExtractRequest request;
    request.index = indices[k];
    request.target_folder = settings.target_path;
    request.stop_on_failure = stop_at_encrypted_failure && headers[k].IsEncrypted();
    requests.push_back(std::move(request));
  }
  if (!settings.password.empty()) archive.SetPassword(settings.password);
  std::vector<bool> extracted;
  for (const CZipArchive::ExtractOutcome& outcome : archive.ExtractFiles(requests, kBufferSize)) {
    extracted.push_back(outcome.extracted);
  }
  return extracted;
}

// List and UnZip: one item per entry, the last entry first.
std::string DescribeEntries(const ZipSettings& settings, bool extract,
                            std::vector<EntryDescription>* items) {
  items->clear();
  CZipArchive archive;
  if (!OpenArchive(archive, settings.zip_file, CZipArchive::kOpenReadOnly)) {
    return CannotOpenMessage(settings.zip_file);
  }
  const int count = archive.GetCount();
  std::vector<CZipEntryHeader> headers;
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) {
    CZipEntryHeader header;
    if (!archive.GetFileInfo(header, i)) continue;
    headers.push_back(std::move(header));
    indices.push_back(i);
  }
  std::vector<bool> extracted(indices.size(), false);
  if (extract && settings.overwrite != 0) {
    extracted = ExtractInOrder(archive, indices, headers, settings, false);
  }
  items->reserve(indices.size());
  for (size_t k = 0; k < indices.size(); ++k) {
    const CZipEntryHeader& header = headers[k];
    std::string saved_name;
    if (extract && settings.overwrite != 0) {
      if (extracted[k]) saved_name = header.GetFileName();
    } else if (extract) {
      // Each free name depends on the files extracted before it: one entry at a time.
      saved_name = ExtractUnique(archive, indices[k], header.GetFileName(), settings);
    }
    items->push_back(Describe(header, std::move(saved_name)));
  }
  std::reverse(items->begin(), items->end());
  return "";
}

}  // namespace

std::string RunList(const ZipSettings& settings, std::vector<EntryDescription>* items) {
  return DescribeEntries(settings, false, items);
}

std::string RunUnZip(const ZipSettings& settings, std::vector<EntryDescription>* items) {
  return DescribeEntries(settings, true, items);
}

std::string RunExtract(const ZipSettings& settings) {
  CZipArchive archive;
  if (!OpenArchive(archive, settings.zip_file, CZipArchive::kOpenReadOnly)) {
    return CannotOpenMessage(settings.zip_file);
  }
  const int count = archive.GetCount();
  if (count == 0) return kNoEntries;
  std::vector<CZipEntryHeader> headers;
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) {
    CZipEntryHeader header;
    if (!archive.GetFileInfo(header, i) || !NamedInList(header.GetFileName(), settings.files)) continue;
    headers.push_back(std::move(header));
    indices.push_back(i);
  }
  const std::vector<bool> extracted = ExtractInOrder(archive, indices, headers, settings, true);
  for (size_t k = 0; k < extracted.size(); ++k) {
    if (!extracted[k] && headers[k].IsEncrypted()) return kPasswordRequired;
  }
  return "";
}

std::string RunDelete(const ZipSettings& settings) {
  CZipArchive archive;
  if (!OpenArchive(archive, settings.zip_file, CZipArchive::kOpen)) {
    return CannotOpenMessage(settings.zip_file);
  }
  const int count = archive.GetCount();
  if (count == 0) return kNoEntries;
  std::vector<int> marked;
  for (int i = 0; i < count; ++i) {
    CZipEntryHeader header;
    if (archive.GetFileInfo(header, i) && NamedInList(header.GetFileName(), settings.files)) {
      marked.push_back(i);
    }
  }
  try {
    if (!marked.empty()) archive.DeleteFiles(marked);
    archive.Close();
  } catch (...) {
    // The archive is abandoned as it goes out of scope.
    return "Cannot delete entries from zip file " + settings.zip_file + ": " + DescribeCurrentError();
  }
  return "";
}

}  // namespace quarnix::qelzip
