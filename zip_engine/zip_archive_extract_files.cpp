// Extracting many entries in one call, their files created on threads of their own.
//
// Why everything stays as with one thread: every entry is checked, opened, read, inflated and
// its descriptor read on the caller's thread, in request order, exactly as ExtractFile does;
// only creating, writing and stamping the file, in a folder that exists, moves to the writer,
// which keeps the files of one folder in order. What the caller's checks see can differ from
// what they would see with one thread only by files the writer has yet to create, and those
// never change a check's outcome: the engine makes no symbolic links and removes nothing, and
// a folder found stays a folder. Whatever the caller itself does to the file system (making
// folders, a folder entry) first waits for the files handed over in the folder it works in;
// an existing file, which may have other names elsewhere, and entries too large to be held in
// memory wait for all of them, the latter then taking ExtractFile's own way.
#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include "platform/file/file_attributes.h"
#include "platform/path/path.h"
#include "zip_engine/entry_prefetch.h"
#include "zip_engine/extract_path.h"
#include "zip_engine/extract_writer.h"
#include "zip_engine/zip_archive.h"

namespace quarnix::zip {

// What reading one entry whose file went to the writer gave, in the order ExtractFile meets it:
// an error while reading its data (the file then keeps what was read, unstamped), whether all
// its data was read, an error at its descriptor (after the file was stamped).
struct HandedEntry {
  size_t position = 0;  // in the outcomes
  std::exception_ptr read_error;
  bool all_read = true;
  std::exception_ptr descriptor_error;
};

std::vector<CZipArchive::ExtractOutcome> CZipArchive::ExtractFiles(
    const std::vector<ExtractRequest>& requests, uint32_t buffer_size) {
  std::vector<ExtractOutcome> outcomes;
  outcomes.reserve(requests.size());
  // No more threads than entries: a small archive starts few.
  const int lanes = static_cast<int>(std::min<size_t>(ThreadCount(), requests.size()));
  const bool use_writer = lanes > 1 && storage_.IsReadOnly() && storage_.IsSpanMode() == 0;
  // Reading ahead starts afresh on the caller's thread, the others creating files; and again
  // as usual after.
  prefetch_.reset();
  writer_running_ = use_writer;
  std::unique_ptr<ExtractWriter> writer;
  // Half the whole-entry limit: with what is read ahead, memory stays within the settings.
  if (use_writer) writer = std::make_unique<ExtractWriter>(lanes, whole_entry_limit_ / 2);
  std::deque<HandedEntry> handed;
  std::set<platform::FileIdentity> made;
  auto take_written = [&](bool all) {
    while (!handed.empty() && (all || writer->OldestDone())) {
      const ExtractWriter::Written written = writer->TakeOldest();
      const HandedEntry& entry = handed.front();
      ExtractOutcome& outcome = outcomes[entry.position];
      // In ExtractFile's order: creating the file, reading the data, stamping, the descriptor.
      if (written.error) {
        outcome.error = written.error;
      } else if (entry.read_error) {
        outcome.error = entry.read_error;
      } else {
        outcome.error = entry.descriptor_error;
        outcome.extracted = written.complete && entry.all_read && !entry.descriptor_error;
      }
      handed.pop_front();
    }
  };
  for (const ExtractRequest& request : requests) {
    ExtractOutcome& outcome = outcomes.emplace_back();
    try {
      HandedEntry entry;
      entry.position = outcomes.size() - 1;
      std::optional<bool> extracted;
      if (writer && !request.stop_on_failure) {
        extracted = ExtractWithWriter(request, buffer_size, *writer, made, entry);
      } else {
        if (writer) writer->FinishAll();
        extracted = ExtractFile(request.index, request.target_folder, request.path_mode,
                                request.new_name, buffer_size);
      }
      if (extracted) {
        outcome.extracted = *extracted;
      } else {
        handed.push_back(std::move(entry));
      }
    } catch (...) {
      outcome.error = std::current_exception();
      try {
        AbandonFile();
      } catch (...) {
        // The entry is given up either way, as after any error.
      }
    }
    if (writer) take_written(false);
    if (request.stop_on_failure && !outcome.extracted) break;
  }
  if (writer) take_written(true);
  writer.reset();
  writer_running_ = false;
  prefetch_.reset();
  return outcomes;
}

std::optional<bool> CZipArchive::ExtractWithWriter(const ExtractRequest& request, uint32_t buffer_size,
                                                   ExtractWriter& writer,
                                                   std::set<platform::FileIdentity>& made,
                                                   HandedEntry& handed) {
  CZipEntryHeader entry;
  if (!GetFileInfo(entry, request.index) ||
      (!entry.IsDirectory() && entry.GetUncompressedSize() > whole_entry_limit_)) {
    writer.FinishAll();
    return ExtractFile(request.index, request.target_folder, request.path_mode, request.new_name,
                       buffer_size);
  }
  ExtractTarget target;
  // A file's own name is looked at below, only where it matters.
  if (!PlanExtract(request.index, request.target_folder, request.path_mode, request.new_name,
                   buffer_size, target, entry.IsDirectory())) {
    return false;
  }
  ExtractPathCheck& check = target.check;
  // The deepest folder found on the way: whatever is made or touched here lies in it.
  platform::FileIdentity folder = check.deepest;
  const bool folder_known = check.found > 0 || platform::GetFolderIdentity(target.root, folder);
  const bool in_found_folder = check.parent_found() || (check.folders == 0 && folder_known);
  auto finish_folder = [&] {
    // An existing path may have other names (hard links) in other folders.
    if (folder_known && !check.exists) {
      writer.FinishFolder(folder);
    } else {
      writer.FinishAll();
    }
  };
  if (entry.IsDirectory()) {
    finish_folder();
    CreateFolderPath(target.full_path);
    platform::SetFileAttributes(target.full_path, entry.GetExternalAttributes());
    platform::FileIdentity made_now;
    if (!check.exists && platform::GetFolderIdentity(target.full_path, made_now)) made.insert(made_now);
    return true;
  }
  if (in_found_folder && !made.contains(folder)) {
    // Not a folder this call made: the name may be a link, or a file with other names. (This
    // look waits for a file being created in the folder, so a folder this call made spares it.)
    const platform::LinkStatus status = platform::GetLinkStatus(target.full_path);
    if (status == platform::LinkStatus::kLink) return false;
    check.exists = status != platform::LinkStatus::kMissing;
  }
  ExtractWriter::File file;
  if (!OpenToExtract(request.index, file.data)) return false;
  file.path = target.full_path;
  ReadForWriter(buffer_size, file.data, file.size, handed);
  file.stamp = !handed.read_error;
  file.time = entry.GetTime();
  file.attributes = entry.GetExternalAttributes();
  if (check.exists || !folder_known) writer.FinishAll();
  if (!in_found_folder) {
    finish_folder();
    const std::string parent(platform::ParentFolder(target.full_path));
    CreateFolderPath(parent);
    // Where the file lies now. When its folder could not be made, creating the file fails as
    // it would with one thread, and whatever makes that folder later waits for it.
    if (platform::GetFolderIdentity(parent, folder)) made.insert(folder);
  }
  file.folder = folder;
  writer.Add(std::move(file));
  return std::nullopt;
}

void CZipArchive::ReadForWriter(uint32_t buffer_size, CZipBuffer& data, size_t& size, HandedEntry& handed) {
  const uint32_t expected = central_dir_.current()->GetUncompressedSize();
  if (ExtractWhole(data)) {
    size = expected;
  } else {
    // Piece by piece, as ExtractFile reads what is not taken whole (the last call may find an
    // error after the data, so it is made too); never more than the entry's size arrives.
    data.Allocate(std::max<size_t>(expected, 1));
    size = 0;
    try {
      uint32_t n = 0;
      do {
        n = ReadFile(data.data() + size, buffer_size);
        size += n;
      } while (n == buffer_size);
    } catch (...) {
      handed.read_error = std::current_exception();
    }
  }
  if (!handed.read_error) {
    try {
      handed.all_read = CheckDataRead() == kClosed;
    } catch (...) {
      handed.read_error = std::current_exception();
    }
  }
  if (handed.read_error) {
    try {
      AbandonFile();
    } catch (...) {
      // As after any error, the entry is given up whatever its descriptor holds.
    }
    return;
  }
  try {
    FinishEntryRead();
  } catch (...) {
    handed.descriptor_error = std::current_exception();
  }
}

}  // namespace quarnix::zip
