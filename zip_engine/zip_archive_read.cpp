// Reading entries: decompressing and decrypting through the 16384-byte I/O buffer, checking
// the CRC, and extracting to a file below a target folder.
#include <algorithm>
#include <cstring>

#include "platform/file/file.h"
#include "platform/file/file_attributes.h"
#include "platform/path/path.h"
#include "zip_engine/deflate_codec.h"
#include "zip_engine/entry_prefetch.h"
#include "zip_engine/extract_path.h"
#include "zip_engine/zip_archive.h"
#include "zip_engine/zlib_stream.h"

namespace quarnix::zip {

bool CZipArchive::OpenFile(int index) { return OpenEntry(index, nullptr); }

bool CZipArchive::OpenToExtract(int index, CZipBuffer& ahead) {
  // Taken before the entry is opened, so that its local header is not read a second time.
  EntryPrefetch::Taken taken;
  bool read_ahead = false;
  if (file_state_ == kNothing && central_dir_.IsValidIndex(index) && TakesWhole(central_dir_.header(index))) {
    EntryPrefetch* prefetch = Prefetch();
    read_ahead = prefetch != nullptr && prefetch->Take(index, taken);
  }
  if (!OpenEntry(index, read_ahead ? &taken.local_header : nullptr)) return false;
  ahead = std::move(taken.data);
  return true;
}

bool CZipArchive::OpenEntry(int index, const CZipBuffer* local_header) {
  if (IsClosed() || !central_dir_.IsValidIndex(index) || file_state_ != kNothing) return false;
  const CZipEntryHeader& entry = central_dir_.header(index);
  // Refused before anything is positioned or allocated, so a refusal leaves no entry open.
  if (entry.IsEncrypted() && password_.empty()) return false;
  try {
    io_buffer_.Allocate(kIoBufferSize);
    uint64_t data_start = central_dir_.OpenFile(index, local_header);
    compressed_left_ = entry.GetCompressedSize();
    if (entry.IsEncrypted()) {
      if (compressed_left_ < kEncryptionHeaderSize) ThrowError(kErrorBadZipFile);
      uint8_t header[kEncryptionHeaderSize];
      storage_.Read(header, sizeof(header), CZipStorage::ReadSpan::kAcrossVolumes);
      uint8_t check = entry.HasDescriptor() ? static_cast<uint8_t>(entry.GetDosTime() >> 8)
                                            : static_cast<uint8_t>(entry.GetCrc32() >> 24);
      if (!crypto_.CheckHeader(password_.view(), header, check)) ThrowError(kErrorBadPassword);
      compressed_left_ -= kEncryptionHeaderSize;
    }
    if (entry.GetMethod() == 8) {
      int result = stream_->InitInflate();
      if (result != Z_OK) ThrowError(result);
    } else if (entry.GetMethod() != 0) {
      ThrowError(kErrorBadZipFile);
    }
    data_end_ = data_start + entry.GetCompressedSize();
  } catch (...) {
    ReleaseEntryState();
    throw;
  }
  z_stream& stream = stream_->get();
  stream.next_in = nullptr;
  stream.avail_in = 0;
  uncompressed_left_ = entry.GetUncompressedSize();
  crc_ = 0;
  total_out_ = 0;
  file_state_ = kExtract;
  return true;
}

void CZipArchive::ReadIntoBuffer() {
  uint32_t n = std::min<uint32_t>(kIoBufferSize, compressed_left_);
  storage_.Read(io_buffer_.data(), n, CZipStorage::ReadSpan::kAcrossVolumes);
  if (central_dir_.current()->IsEncrypted()) crypto_.DecodeBuffer(io_buffer_.data(), n);
  compressed_left_ -= n;
  z_stream& stream = stream_->get();
  stream.next_in = io_buffer_.data();
  stream.avail_in = n;
}

uint32_t CZipArchive::ReadFile(void* buffer, uint32_t count) {
  if (file_state_ != kExtract || buffer == nullptr || count == 0) return 0;
  const CZipEntryHeader& entry = *central_dir_.current();
  z_stream& stream = stream_->get();
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t room = std::min(count, uncompressed_left_);
  bool force = room == 0 && compressed_left_ > 0;
  uint32_t produced = 0;
  while (room > 0 || (force && compressed_left_ > 0)) {
    if (stream.avail_in == 0 && compressed_left_ > 0) ReadIntoBuffer();
    uint32_t n = 0;
    if (entry.GetMethod() == 8) {
      stream.next_out = out + produced;
      stream.avail_out = room;
      int result = inflate(&stream, Z_SYNC_FLUSH);
      n = room - stream.avail_out;
      crc_ = Crc32(crc_, out + produced, n);
      produced += n;
      room -= n;
      uncompressed_left_ -= n;
      total_out_ += n;
      if (result == Z_STREAM_END) break;
      if (result != Z_OK && result != Z_NEED_DICT) ThrowError(result);
      // No output and nothing left to feed: the data ends early. Stop instead of spinning.
      if (n == 0 && stream.avail_in == 0 && compressed_left_ == 0) break;
    } else {
      n = std::min(stream.avail_in, room);
      if (n == 0) break;  // stored data shorter than its size
      std::memcpy(out + produced, stream.next_in, n);
      crc_ = Crc32(crc_, out + produced, n);
      stream.next_in += n;
      stream.avail_in -= n;
      produced += n;
      room -= n;
      uncompressed_left_ -= n;
      total_out_ += n;
    }
  }
  return produced;
}

CZipArchive::CloseFileResult CZipArchive::CheckDataRead() {
  const CZipEntryHeader& entry = *central_dir_.current();
  CloseFileResult result = kClosed;
  if (uncompressed_left_ == 0) {
    if (crc_ != entry.GetCrc32()) ThrowError(kErrorBadCrc);
  } else {
    result = kNotAllRead;
  }
  if (entry.GetMethod() == 8) stream_->EndInflate();
  return result;
}

CZipArchive::CloseFileResult CZipArchive::CloseFile(const std::string& path) {
  if (file_state_ != kExtract) return kTimeNotSet;
  const CZipEntryHeader& entry = *central_dir_.current();
  CloseFileResult result = CheckDataRead();
  if (!path.empty()) {
    switch (StampExtractedFile(path, entry.GetTime(), entry.GetExternalAttributes())) {
      case ExtractStamp::kStamped: break;
      case ExtractStamp::kTimeNotSet: result = kTimeNotSet; break;
      case ExtractStamp::kAttributesNotSet: result = kAttributesNotSet; break;
    }
  }
  FinishEntryRead();
  return result;
}

void CZipArchive::AbandonFile() {
  if (file_state_ != kExtract) return;
  FinishEntryRead();
}

void CZipArchive::FinishEntryRead() {
  const CZipEntryHeader& entry = *central_dir_.current();
  try {
    if (entry.HasDescriptor()) {
      bool all_read = compressed_left_ == 0 && stream_->get().avail_in == 0;
      // The descriptor follows the data; an entry read only in part is skipped to its end
      // first. In a volume set that position cannot be reached, so the check is skipped.
      if (!all_read && storage_.IsSpanMode() == 0) storage_.Seek(data_end_);
      if (all_read || storage_.IsSpanMode() == 0) central_dir_.CloseFile();
    }
  } catch (...) {
    ReleaseEntryState();
    throw;
  }
  ReleaseEntryState();
}

bool CZipArchive::PlanExtract(int index, const std::string& target_folder, PathMode path_mode,
                              const std::string& new_name, uint32_t buffer_size,
                              ExtractTarget& target, bool look_at_name) const {
  CZipEntryHeader& entry = target.entry;
  if (buffer_size == 0 || target_folder.empty() || !GetFileInfo(entry, index)) return false;
  // A name ending in "/" names a folder; with data behind it the entry is neither a folder nor
  // a file that can be given that name.
  if (!entry.IsDirectory() && entry.GetFileNameView().ends_with('/')) {
    throw CZipException(kCauseGeneric, storage_.GetCurrentPath(),
                        "The entry \"" + entry.GetFileName() +
                            "\" is named as a folder but holds data");
  }
  std::string name = new_name.empty() ? entry.GetFileName() : new_name;
  std::string part;
  if (!MakeExtractPart(name, path_mode == PathMode::kKeepFolders, entry.IsDirectory(), part)) return false;
  target.root = platform::WithoutTrailingSlashes(target_folder);
  target.full_path = platform::JoinPath(target.root, part);
  target.check = CheckExtractPath(target.root, part, look_at_name);
  return !target.check.through_link;
}

bool CZipArchive::ExtractFile(int index, const std::string& target_folder, PathMode path_mode,
                              const std::string& new_name, uint32_t buffer_size) {
  ExtractTarget target;
  if (!PlanExtract(index, target_folder, path_mode, new_name, buffer_size, target)) return false;
  if (target.entry.IsDirectory()) {
    CreateFolderPath(target.full_path);
    platform::SetFileAttributes(target.full_path, target.entry.GetExternalAttributes());
    return true;
  }
  CZipBuffer whole;
  if (!OpenToExtract(index, whole)) return false;
  const bool in_one_piece = ExtractWhole(whole);
  platform::File output = CreateExtractedFile(target.full_path, target.check.parent_found());
  if (in_one_piece) {
    output.Write(whole.data(), whole.size());
  } else {
    CZipBuffer buffer(buffer_size);
    uint32_t n = 0;
    do {
      n = ReadFile(buffer.data(), buffer_size);
      output.Write(buffer.data(), n);
    } while (n == buffer_size);
  }
  output.Close();
  return CloseFile(target.full_path) == kClosed;
}

bool CZipArchive::TakesWhole(const CZipEntryHeader& entry) const {
  const uint32_t size = entry.GetUncompressedSize();
  return entry.GetMethod() == 8 && !entry.IsEncrypted() && storage_.IsSpanMode() == 0 && size != 0 &&
         size <= whole_entry_limit_ && entry.GetCompressedSize() <= whole_entry_limit_ + whole_entry_limit_ / 8;
}

EntryPrefetch* CZipArchive::Prefetch() {
  // Only a file that cannot change under the engine is read ahead from another handle.
  if (prefetch_ || !storage_.IsReadOnly() || storage_.IsSpanMode() != 0 || ThreadCount() < 2) {
    return prefetch_.get();
  }
  const uint64_t bytes_before = central_dir_.bytes_before();
  // While the other threads create files, entries are read ahead here, when they are taken.
  const int reading_threads = writer_running_ ? 1 : ThreadCount();
  prefetch_ = std::make_unique<EntryPrefetch>(
      storage_.GetCurrentPath(), GetCount(), reading_threads, whole_entry_limit_,
      [this, bytes_before](int index, EntryPrefetch::Entry& ahead) {
        const CZipEntryHeader& entry = central_dir_.header(index);
        if (entry.IsDirectory() || !TakesWhole(entry)) return false;
        ahead = {entry.GetLocalHeaderOffset() + bytes_before,
                 static_cast<uint16_t>(entry.GetFileNameView().size()), entry.GetCompressedSize(),
                 entry.GetUncompressedSize(), entry.GetCrc32()};
        return true;
      });
  return prefetch_.get();
}

bool CZipArchive::ExtractWhole(CZipBuffer& data) {
  // Only a sound entry is taken in one piece. Anything unusual (damage, a stream that does not
  // give exactly the entry's size, a wrong CRC) goes back to the start of the data and takes
  // the streaming way, which reports it exactly as it always has.
  const CZipEntryHeader& entry = *central_dir_.current();
  const uint32_t size = entry.GetUncompressedSize();
  if (!TakesWhole(entry)) return false;
  if (!data.empty()) {
    // Read ahead; its descriptor is read from where the data ends.
    if (entry.HasDescriptor()) storage_.Seek(data_end_);
  } else {
    const uint64_t data_start = data_end_ - entry.GetCompressedSize();  // not encrypted
    if (data_end_ > storage_.file().GetLength()) return false;
    CZipBuffer compressed(compressed_left_);
    storage_.Read(compressed.data(), compressed.size(), CZipStorage::ReadSpan::kThisVolume);
    if (!inflater_) inflater_ = std::make_unique<WholeInflater>();
    data.Allocate(size);
    if (!inflater_->Inflate(compressed.data(), compressed.size(), data.data(), size) ||
        Crc32(0, data.data(), size) != entry.GetCrc32()) {
      data.Release();
      storage_.Seek(data_start);
      return false;
    }
  }
  crc_ = entry.GetCrc32();
  compressed_left_ = 0;
  uncompressed_left_ = 0;
  total_out_ = size;
  return true;
}

}  // namespace quarnix::zip
