/*
 * Opens, closes and abandons the archive, and answers lookups on its central directory. Open binds
 * the central directory to the storage and, for the two open modes, reads it at once; kCreate
 * starts with an empty one. Close finishes any open entry before writing the directory, while
 * Abandon goes through RecoverAfterError instead. Both then release entry state, the prefetcher
 * and the directory before closing storage, because IsClosed depends only on storage.
 */
#include "zip_engine/zip_archive.h"

#include "platform/text/text.h"
#include "zip_engine/deflate_codec.h"
#include "zip_engine/entry_prefetch.h"
#include "zip_engine/zlib_stream.h"

namespace quarnix::zip {

CZipArchive::CZipArchive() : stream_(std::make_unique<ZlibStream>()) {}

CZipArchive::~CZipArchive() { Abandon(); }

void CZipArchive::Open(const std::string& path, OpenMode mode, int volume_size) {
  if (!IsClosed()) return;
  password_.Release();
  file_state_ = kNothing;
  headers_damaged_ = false;
  storage_.Open(path, mode, volume_size);
  central_dir_.Init(&storage_);
  if (mode == kOpen || mode == kOpenReadOnly) {
    try {
      central_dir_.Read();
    } catch (...) {
      // A failed open leaves nothing open, so the file is not held locked.
      central_dir_.Clear();
      storage_.Abandon();
      throw;
    }
  }
}

void CZipArchive::Close() {
  if (IsClosed()) return;
  if (file_state_ == kExtract) {
    CloseFile();
  } else if (file_state_ == kCompress) {
    CloseNewFile();
  }
  // The open entry is finished first, so its central record is part of what Write writes.
  central_dir_.Write();
  ReleaseEntryState();
  prefetch_.reset();
  central_dir_.Clear();
  storage_.Close();
}

void CZipArchive::Abandon() {
  if (IsClosed()) return;
  RecoverAfterError();
  ReleaseEntryState();
  prefetch_.reset();
  central_dir_.Clear();
  storage_.Abandon();
}

void CZipArchive::RecoverAfterError() {
  try {
    // Entries that were complete stay readable: drop the unfinished one and write a central
    // directory for the rest. An archive that was not changed, or whose headers an interrupted
    // deletion left wrong, is not written.
    bool writable = !storage_.IsReadOnly() && storage_.IsSpanMode() == 0;
    if (writable && !central_dir_.on_disk() && !headers_damaged_) {
      if (file_state_ != kExtract && central_dir_.current() != nullptr) {
        int unfinished = central_dir_.current_index();
        central_dir_.ClearCurrent();
        central_dir_.RemoveFile(unfinished);
        // Buffered bytes of the dropped entry are discarded, not flushed past the truncated end.
        storage_.DiscardBuffer();
        storage_.file().SetLength(new_entry_start_);
      }
      central_dir_.Write();
    }
  } catch (...) {
    // The archive is closed whatever happens; what could not be written stays unwritten.
  }
  // This runs outside the try, so the buffer is discarded even when Write raised.
  storage_.DiscardBuffer();
}

void CZipArchive::ReleaseEntryState() {
  file_state_ = kNothing;
  io_buffer_.Release();
  stream_->Release();
  central_dir_.ClearCurrent();
}

int CZipArchive::GetCount() const { return IsClosed() ? 0 : central_dir_.GetCount(); }

bool CZipArchive::GetFileInfo(CZipEntryHeader& header, int index) const {
  if (IsClosed() || !central_dir_.IsValidIndex(index)) return false;
  header = central_dir_.header(index);
  return true;
}

bool CZipArchive::IsFileDirectory(int index) const {
  if (IsClosed() || !central_dir_.IsValidIndex(index)) return false;
  return central_dir_.header(index).IsDirectory();
}

int CZipArchive::FindFile(std::string_view name, NameMatch match) const {
  // The scan is linear and returns the first match, so duplicate names give the lowest index. A
  // closed archive counts 0 and gives -1.
  for (int i = 0; i < GetCount(); ++i) {
    std::string_view entry = central_dir_.header(i).GetFileNameView();
    if (match == NameMatch::kCaseSensitive ? entry == name : platform::EqualsNoCase(entry, name)) return i;
  }
  return -1;
}

bool CZipArchive::SetPassword(std::string_view password) {
  if (file_state_ != kNothing) return false;
  password_.Assign(password);
  return true;
}

void CZipArchive::ThrowError(int number) const {
  // The exception carries the path storage currently has open, so it names the file the error
  // concerns.
  CZipException::Throw(number, storage_.GetCurrentPath());
}

void CZipArchive::ThrowTooLarge() const {
  throw CZipException(kCauseGeneric, storage_.GetCurrentPath(),
                      "The entry or archive would reach 4 GiB, which the ZIP format without ZIP64 cannot hold");
}

}  // namespace quarnix::zip
