// Writing entries: compressing and encrypting through the 16384-byte I/O buffer into the
// storage's write buffer, then completing the local header (and descriptor).
#include <algorithm>
#include <cstring>

#include "platform/file/file.h"
#include "platform/file/file_attributes.h"
#include "platform/path/path.h"
#include "zip_engine/deflate_codec.h"
#include "zip_engine/zip_archive.h"
#include "zip_engine/zlib_stream.h"

namespace quarnix::zip {
namespace {

// Largest value a 16-bit length field holds; a longer name, extra field or comment is refused in
// OpenNewEntry.
constexpr size_t kMaxFieldLength = 0xFFFF;

}  // namespace

std::string CZipArchive::DeriveEntryName(std::string_view path, PathMode path_mode,
                                         FolderEntry folder_entry) {
  // A folder given with a trailing separator names the same folder; entry names never end in one.
  path = platform::WithoutTrailingSlashes(path);
  // Keeps the whole path without its leading slashes, e.g. "/docs/a.txt" gives "docs/a.txt"; a
  // path of only slashes gives an empty name.
  if (path_mode == PathMode::kKeepFolders) {
    const size_t first = path.find_first_not_of('/');
    return first == std::string_view::npos ? std::string() : std::string(path.substr(first));
  }
  if (folder_entry == FolderEntry::kSkipTop) return {};
  return std::string(platform::LastComponent(path));
}

void CZipArchive::CheckRoomFor(uint64_t count) const {
  // Measured from the archive's start, excluding bytes_before(), the same way local header offsets
  // are stored.
  uint64_t position = storage_.GetPosition() - central_dir_.bytes_before();
  // Throws when count bytes would end past kMaxArchiveOffset; ending exactly on it is allowed.
  if (position + count > CZipCentralDirectory::kMaxArchiveOffset) ThrowTooLarge();
}

// Returns false only for OpenNewEntry's refusals; a deflate setup failure in StartStream throws
// instead.
bool CZipArchive::OpenNewFile(CZipEntryHeader& header, int level, const std::string& source_path) {
  if (!OpenNewEntry(header, level, source_path)) return false;
  StartStream();
  return true;
}

bool CZipArchive::OpenNewEntry(CZipEntryHeader& header, int level, const std::string& source_path) {
  // Only one entry can be open at a time, and levels run from -1, zlib's default, to 9.
  if (IsClosed() || file_state_ != kNothing || storage_.IsSpanMode() != 0 ||
      storage_.IsReadOnly() || GetCount() >= kMaxEntries || level < -1 || level > 9) {
    return false;
  }
  if (!source_path.empty()) {
    platform::FileStatus status;
    if (!platform::GetFileStatus(source_path, status)) return false;
    header.SetTime(status.last_write);
    header.SetExternalAttributes(status.attributes);
    // Refused while the archive is still untouched: the format's sizes have 32 bits.
    if (!header.IsDirectory() && status.size > CZipCentralDirectory::kMaxArchiveOffset) ThrowTooLarge();
  }
  // Also checked before the old central directory is cut off, so the archive stays whole.
  if (header.GetFileNameView().size() > kMaxFieldLength ||
      header.GetExtraField().size() > kMaxFieldLength || header.GetComment().size() > kMaxFieldLength) {
    ThrowError(kErrorTooLongFileName);
  }
  io_buffer_.Allocate(kIoBufferSize);
  central_dir_.AddNewFile(header);
  new_entry_start_ = storage_.GetPosition();
  CZipEntryHeader& entry = *central_dir_.current();
  // The local header is written with the name in disk form; the memory form is restored once the
  // header is out.
  entry.ConvertName(CZipEntryHeader::NameForm::kDisk);
  if (!entry.PrepareData(level, !password_.empty())) ThrowError(kErrorTooLongFileName);
  size_t local_size = kLocalFixedSize + entry.GetFileNameView().size() + entry.GetExtraField().size();
  // Room for the local header plus the 12-byte encryption header is checked before anything is
  // written.
  CheckRoomFor(local_size + (password_.empty() ? 0 : kEncryptionHeaderSize));
  uint64_t local_offset = new_entry_start_ - central_dir_.bytes_before();
  entry.WriteLocal(storage_);
  // The extra field goes into the local header only; the entry kept in the central directory drops
  // it.
  entry.SetExtraField({});
  entry.SetDiskNumberStart(static_cast<uint16_t>(storage_.GetCurrentDisk()));
  entry.SetLocalHeaderOffset(static_cast<uint32_t>(local_offset));
  entry.ConvertName(CZipEntryHeader::NameForm::kMemory);
  if (!password_.empty()) {
    uint8_t encryption_header[kEncryptionHeaderSize];
    // MakeHeader leaves crypto_'s keys advanced past the header, and WriteWaiting keeps encoding
    // with those keys, so no other encoding may run until the entry is closed.
    crypto_.MakeHeader(password_.view(), entry.GetDosTime(), encryption_header);
    storage_.Write(encryption_header, sizeof(encryption_header));
  }
  // total_in_ counts the raw bytes given; total_out_ counts the bytes written after compression,
  // without the encryption header.
  total_in_ = 0;
  total_out_ = 0;
  new_entry_level_ = level;
  file_state_ = kCompress;
  return true;
}

void CZipArchive::StartStream() {
  z_stream& stream = stream_->get();
  // Only method 8 (deflate) uses zlib; a stored entry copies plain bytes into the same output
  // buffer.
  if (central_dir_.current()->GetMethod() == 8) {
    int result = stream_->InitDeflate(new_entry_level_);
    if (result != Z_OK) ThrowError(result);
  }
  stream.next_out = io_buffer_.data();
  stream.avail_out = kIoBufferSize;
}

void CZipArchive::WriteWaiting() {
  z_stream& stream = stream_->get();
  // Bytes filled since the last reset: with avail_out at 1000 of 16384, 15384 are written.
  uint32_t waiting = static_cast<uint32_t>(kIoBufferSize - stream.avail_out);
  if (waiting != 0) {
    CheckRoomFor(waiting);
    if (!password_.empty()) crypto_.EncodeBuffer(io_buffer_.data(), waiting);
    storage_.Write(io_buffer_.data(), waiting);
    total_out_ += waiting;
  }
  stream.next_out = io_buffer_.data();
  stream.avail_out = kIoBufferSize;
}

bool CZipArchive::WriteNewFile(const void* buffer, uint32_t count) {
  if (file_state_ != kCompress) return false;
  if (count == 0) return true;
  CZipEntryHeader& entry = *central_dir_.current();
  if (total_in_ + count > CZipCentralDirectory::kMaxArchiveOffset) ThrowTooLarge();
  entry.SetCrc32(Crc32(entry.GetCrc32(), buffer, count));
  total_in_ += count;
  z_stream& stream = stream_->get();
  stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(buffer));
  stream.avail_in = count;
  // Output is flushed only when the buffer is full, so up to 16384 bytes can wait until the next
  // call or CloseNewFile.
  while (stream.avail_in > 0) {
    if (stream.avail_out == 0) WriteWaiting();
    if (entry.GetMethod() == 8) {
      // Z_NO_FLUSH lets deflate keep input in its own state; the loop ends once all input is
      // taken.
      int result = deflate(&stream, Z_NO_FLUSH);
      if (result < 0) ThrowError(result);
    } else {
      // Copies as much as both sides allow: 20000 bytes in with an empty buffer copies 16384,
      // flushes, then copies 3616.
      uint32_t n = std::min(stream.avail_in, stream.avail_out);
      std::memcpy(stream.next_out, stream.next_in, n);
      stream.next_in += n;
      stream.avail_in -= n;
      stream.next_out += n;
      stream.avail_out -= n;
    }
  }
  return true;
}

bool CZipArchive::CloseNewFile() {
  if (file_state_ != kCompress) return false;
  CZipEntryHeader& entry = *central_dir_.current();
  z_stream& stream = stream_->get();
  if (entry.GetMethod() == 8) {
    stream.next_in = nullptr;
    stream.avail_in = 0;
    int result = Z_OK;
    // deflate returns Z_OK while its output still fills the buffer and Z_STREAM_END when done;
    // anything else throws.
    do {
      if (stream.avail_out == 0) WriteWaiting();
      result = deflate(&stream, Z_FINISH);
    } while (result == Z_OK);
    if (result != Z_STREAM_END) ThrowError(result);
  }
  WriteWaiting();
  if (entry.GetMethod() == 8) {
    int result = stream_->EndDeflate();
    if (result != Z_OK) ThrowError(result);
  }
  FinishNewFile();
  return true;
}

void CZipArchive::FinishNewFile() {
  CZipEntryHeader& entry = *central_dir_.current();
  // total_out_ is added to the compressed size the entry already holds, and both counts are cut to
  // 32 bits.
  entry.SetCompressedSize(entry.GetCompressedSize() + static_cast<uint32_t>(total_out_));
  entry.SetUncompressedSize(static_cast<uint32_t>(total_in_));
  // With a data descriptor, 16 more bytes must still fit.
  if (entry.HasDescriptor()) CheckRoomFor(16);
  central_dir_.CloseNewFile();
  file_state_ = kNothing;
  io_buffer_.Release();
  stream_->Release();
}

}  // namespace quarnix::zip
