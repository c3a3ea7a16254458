/*
 * Reads and writes a ZIP archive's central directory and end record through a CZipStorage. Read
 * scans backward from the file's end to find the end record and checks its counts and bounds. It
 * then works out how many stub bytes come before the archive and parses every central record into
 * headers_ through ReadHeaders. OpenFile and CloseFile check an existing entry's local header and
 * data descriptor. AddNewFile and CloseNewFile append an entry, first cutting the on-disk
 * directory off with RemoveFromDisk. Write puts the directory and end record back after the entry
 * data, but only when on_disk_ says the file lacks them.
 */
#include "zip_engine/central_directory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zip_engine/little_endian.h"
#include "zip_engine/storage.h"
#include "zip_engine/zip_exception.h"

namespace quarnix::zip {
namespace {

// The central directory is parsed from blocks this large; one record (at most
// 46 + 3 * 65535 bytes) always fits.
constexpr size_t kReadBlockSize = 262144;

}  // namespace

// Must run before Read or Write: it binds the storage and resets every end-record value, so a
// reused object carries nothing over from an earlier archive.
void CZipCentralDirectory::Init(CZipStorage* storage) {
  storage_ = storage;
  Clear();
  bytes_before_ = 0;
  on_disk_ = false;
  this_disk_ = disk_with_cd_ = entries_on_disk_ = total_entries_ = 0;
  size_ = offset_ = 0;
  end_position_ = 0;
}

void CZipCentralDirectory::Clear() {
  ClearCurrent();
  headers_.clear();
  // shrink_to_fit gives back the vector's memory, not just its elements, since a large directory
  // may have held many headers.
  headers_.shrink_to_fit();
  comment_.Release();
}

void CZipCentralDirectory::ClearCurrent() {
  current_ = -1;
  local_extra_field_.Release();
}

// Scans at most the last kMaxEndSearch bytes, which is the fixed record plus the longest possible
// comment; a file of length 0 has nothing to scan and is refused at once.
uint64_t CZipCentralDirectory::LocateEndRecord() {
  const std::string& path = storage_->GetCurrentPath();
  uint64_t length = storage_->file().GetLength();
  uint64_t limit = std::min<uint64_t>(length, kMaxEndSearch);
  if (limit == 0) throw CZipException(kCauseCentralDirNotFound, path);
  std::vector<uint8_t> block(kSearchBlockSize);
  uint64_t done = 0;
  uint64_t to = 0;
  do {
    // For a large file the first pass reads the last 32768 bytes (to = 32768); done becomes 32765,
    // so the second pass reads from 65533 to 32765 bytes before the end, repeating three bytes.
    to = std::min<uint64_t>(done + kSearchBlockSize, limit);
    size_t count = static_cast<size_t>(to - done);
    storage_->Seek(length - to);
    storage_->Read(block.data(), count, CZipStorage::ReadSpan::kThisVolume);
    // The match nearest the end of the file wins.
    for (size_t i = count >= 4 ? count - 4 + 1 : 0; i-- > 0;) {
      // With count 32768 the first offset tried is 32764, the last one where four bytes still fit;
      // a block shorter than four bytes is not scanned.
      if (ReadLe32(block.data() + i) == kEndSignature) return length - to + i;
    }
    // The next block overlaps by three bytes, so a signature split between blocks is found.
    done = to - 3;
  } while (to < limit);
  // Reached only when the whole searched tail held no signature.
  throw CZipException(kCauseCentralDirNotFound, path);
}

void CZipCentralDirectory::Read() {
  const std::string path = storage_->GetCurrentPath();
  uint64_t position = LocateEndRecord();
  storage_->Seek(position);
  uint8_t record[kEndFixedSize];
  storage_->Read(record, sizeof(record), CZipStorage::ReadSpan::kThisVolume);
  this_disk_ = ReadLe16(record + 4);
  disk_with_cd_ = ReadLe16(record + 6);
  entries_on_disk_ = ReadLe16(record + 8);
  total_entries_ = ReadLe16(record + 10);
  size_ = ReadLe32(record + 12);
  offset_ = ReadLe32(record + 16);
  uint16_t comment_length = ReadLe16(record + 20);
  end_position_ = position;
  // UpdateSpanMode decides from the end record's disk number whether the archive spans volumes;
  // the checks below differ for the two cases.
  storage_->UpdateSpanMode(this_disk_);
  bool single = storage_->IsSpanMode() == 0;
  if (single) {
    // Checked before bytes_before_ is worked out below, so position - size_ - offset_ cannot wrap
    // below zero.
    if (position < static_cast<uint64_t>(offset_) + size_) throw CZipException(kCauseBadZipFile, path);
    // One file holds everything, so its counts must agree and name no other disk.
    if (disk_with_cd_ != 0 || entries_on_disk_ != total_entries_) {
      throw CZipException(kCauseBadZipFile, path);
    }
  } else if (disk_with_cd_ > this_disk_) {
    throw CZipException(kCauseBadZipFile, path);
  }
  comment_.Allocate(comment_length);
  storage_->Read(comment_.data(), comment_length, CZipStorage::ReadSpan::kThisVolume);
  // With a 1000-byte stub, a directory recorded at offset 200 with size 102 ends where the end
  // record sits, at 1302, so bytes_before_ = 1302 - 102 - 200 = 1000; spanned archives always get
  // 0.
  bytes_before_ = single ? position - size_ - offset_ : 0;
  // An empty directory must claim no entries, and entries must have a directory; either mismatch
  // on its own counts as damage.
  if ((size_ == 0) != (total_entries_ == 0)) throw CZipException(kCauseBadZipFile, path);
  on_disk_ = true;
  // The records are read from the directory's own volume, so ChangeDisk comes before the seek.
  storage_->ChangeDisk(disk_with_cd_);
  headers_.clear();
  if (size_ != 0) {
    storage_->Seek(offset_ + bytes_before_);
    ReadHeaders();
  }
}

void CZipCentralDirectory::ReadHeaders() {
  const std::string path = storage_->GetCurrentPath();
  // Every record must come from the volume that holds the directory.
  if (size_ > storage_->GetRemainingInVolume()) throw CZipException(kCauseBadZipFile, path);
  // A small directory gets a window of its own size; a larger one is read through a window of
  // kReadBlockSize bytes, refilled as records are used up.
  std::vector<uint8_t> window(std::min<size_t>(size_, kReadBlockSize));
  size_t begin = 0;
  size_t end = 0;
  uint64_t unread = size_;
  // Makes `need` bytes available from `begin`; false when the directory has fewer.
  auto ensure = [&](size_t need) {
    if (end - begin >= need) return true;
    // Moves the unused tail to the front so a record never wraps; e.g. begin 262100 and end 262144
    // leave 44 bytes at 0 with room for 262100 more.
    std::memmove(window.data(), window.data() + begin, end - begin);
    end -= begin;
    begin = 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(window.size() - end, unread));
    if (want != 0) {
      storage_->Read(window.data() + end, want, CZipStorage::ReadSpan::kThisVolume);
      end += want;
      unread -= want;
    }
    return end - begin >= need;
  };
  headers_.reserve(total_entries_);
  for (int i = 0; i < total_entries_; ++i) {
    if (!ensure(kCentralFixedSize)) throw CZipException(kCauseBadZipFile, path);
    const uint8_t* fixed = window.data() + begin;
    // The 16-bit name, extra-field and comment lengths at 28, 30 and 32 give the whole record's
    // length; when all three are zero it is just the fixed part.
    size_t record_size = kCentralFixedSize + ReadLe16(fixed + 28) + ReadLe16(fixed + 30) + ReadLe16(fixed + 32);
    if (!ensure(record_size)) throw CZipException(kCauseBadZipFile, path);
    CZipEntryHeader& header = headers_.emplace_back();
    // ReadCentral must consume exactly the length the three fields promised; any other count is
    // refused.
    if (header.ReadCentral(window.data() + begin, end - begin) != record_size) {
      throw CZipException(kCauseBadZipFile, path);
    }
    // Headers are kept with names in memory form and are converted to disk form only while Write
    // runs.
    header.ConvertName(CZipEntryHeader::NameForm::kMemory);
    begin += record_size;
  }
  // The records must fill the directory exactly: a count and a size that disagree mean damage.
  if (begin != end || unread != 0) throw CZipException(kCauseBadZipFile, path);
}

uint64_t CZipCentralDirectory::OpenFile(int index, const CZipBuffer* local_header) {
  current_ = index;
  const CZipEntryHeader& entry = headers_[index];
  const std::string path = storage_->GetCurrentPath();
  // Switching to the entry's starting volume comes first, so the seek and the check below use that
  // volume.
  storage_->ChangeDisk(entry.GetDiskNumberStart());
  const uint64_t start = entry.GetLocalHeaderOffset() + bytes_before_;
  size_t length = 0;
  if (local_header != nullptr) {
    // Bytes read ahead are checked in place and the storage is not moved.
    length = entry.CheckLocal(local_header->data(), local_header->size(), local_extra_field_);
  } else {
    storage_->Seek(start);
    length = entry.CheckLocal(*storage_, local_extra_field_);
  }
  // CheckLocal gives a length of 0 when the local header does not pass its check.
  if (length == 0) throw CZipException(kCauseBadZipFile, path);
  // A local header that ran on into another volume leaves the storage on a different disk, and
  // that is refused.
  if (storage_->GetCurrentDisk() != entry.GetDiskNumberStart()) {
    throw CZipException(kCauseBadZipFile, path);
  }
  // E.g. local offset 0 with a 1000-byte stub and a 35-byte local header gives 1035, where the
  // entry's data begins.
  return start + length;
}

void CZipCentralDirectory::CloseFile() {
  const CZipEntryHeader* entry = current();
  if (entry != nullptr && entry->HasDescriptor()) {
    uint8_t descriptor[16];
    // Four bytes decide the layout: with the signature, 12 more follow at descriptor+4; without it
    // those four were the CRC and 8 more follow, so the three values start at `start` either way.
    storage_->Read(descriptor, 4, CZipStorage::ReadSpan::kAcrossVolumes);
    // Without its optional signature the descriptor starts with the CRC.
    size_t start = ReadLe32(descriptor) == kDescriptorSignature ? 4 : 0;
    storage_->Read(descriptor + 4, start == 4 ? 12 : 8, CZipStorage::ReadSpan::kAcrossVolumes);
    if (ReadLe32(descriptor + start) != entry->GetCrc32() ||
        ReadLe32(descriptor + start + 4) != entry->GetCompressedSize() ||
        ReadLe32(descriptor + start + 8) != entry->GetUncompressedSize()) {
      // The current entry is cleared before throwing, so a failure leaves no entry open.
      ClearCurrent();
      throw CZipException(kCauseBadZipFile, storage_->GetCurrentPath());
    }
  }
  ClearCurrent();
}

// The new entry's data goes where the old directory began: RemoveFromDisk truncates the file there
// before SeekToEnd, and Write later puts the directory after the data.
void CZipCentralDirectory::AddNewFile(const CZipEntryHeader& header) {
  headers_.push_back(header);
  current_ = GetCount() - 1;
  RemoveFromDisk();
  storage_->SeekToEnd();
}

void CZipCentralDirectory::CloseNewFile() {
  CZipEntryHeader& entry = headers_[current_];
  uint8_t values[12];
  WriteLe32(values, entry.GetCrc32());
  WriteLe32(values + 4, entry.GetCompressedSize());
  WriteLe32(values + 8, entry.GetUncompressedSize());
  if (entry.HasDescriptor()) {
    uint8_t signature[4];
    WriteLe32(signature, kDescriptorSignature);
    storage_->Write(signature, 4);
    storage_->Write(values, sizeof(values));
  }
  // The local header carries the values too (an encrypted entry in both places), so readers
  // that ignore descriptors still find them.
  storage_->Seek(entry.GetLocalHeaderOffset() + bytes_before_ + 14);
  storage_->Write(values, sizeof(values));
  storage_->Flush();
  current_ = -1;
}

// Only the in-memory list changes; later indexes shift down by one.
void CZipCentralDirectory::RemoveFile(int index) { headers_.erase(headers_.begin() + index); }

// Flushes first so buffered writes land before SetLength cuts the file at the directory's start,
// offset_ + bytes_before_.
void CZipCentralDirectory::RemoveFromDisk() {
  if (!on_disk_) return;
  storage_->Flush();
  storage_->file().SetLength(offset_ + bytes_before_);
  on_disk_ = false;
}

void CZipCentralDirectory::Write() {
  // A directory still on disk is unchanged, so nothing is written; RemoveFromDisk must come first
  // to force a rewrite.
  if (on_disk_) return;
  const std::string path = storage_->GetCurrentPath();
  uint64_t position = storage_->SeekToEnd();
  if (position < bytes_before_) throw CZipException(kCauseBadZipFile, path);
  // Offsets are stored relative to the archive proper, so the stub length is taken off.
  uint64_t offset = position - bytes_before_;
  // Names are in disk form only while GetSize and WriteCentral need them; they are turned back
  // afterwards, and on the size-error path too.
  for (CZipEntryHeader& header : headers_) header.ConvertName(CZipEntryHeader::NameForm::kDisk);
  uint64_t size = 0;
  for (const CZipEntryHeader& header : headers_) size += header.GetSize();
  // Checked before anything is written: offsets and sizes have 32 bits.
  if (offset + size + kEndFixedSize + comment_.size() > kMaxArchiveOffset) {
    for (CZipEntryHeader& header : headers_) header.ConvertName(CZipEntryHeader::NameForm::kMemory);
    throw CZipException(kCauseGeneric, path,
                        "The archive would grow past 4 GiB, which the ZIP format without ZIP64 cannot hold");
  }
  for (const CZipEntryHeader& header : headers_) header.WriteCentral(*storage_);
  for (CZipEntryHeader& header : headers_) header.ConvertName(CZipEntryHeader::NameForm::kMemory);
  this_disk_ = disk_with_cd_ = 0;
  total_entries_ = entries_on_disk_ = static_cast<uint16_t>(headers_.size());
  size_ = static_cast<uint32_t>(size);
  offset_ = static_cast<uint32_t>(offset);
  uint8_t record[kEndFixedSize];
  WriteLe32(record, kEndSignature);
  WriteLe16(record + 4, this_disk_);
  WriteLe16(record + 6, disk_with_cd_);
  WriteLe16(record + 8, entries_on_disk_);
  WriteLe16(record + 10, total_entries_);
  WriteLe32(record + 12, size_);
  WriteLe32(record + 16, offset_);
  WriteLe16(record + 20, static_cast<uint16_t>(comment_.size()));
  storage_->Write(record, sizeof(record));
  storage_->Write(comment_.data(), comment_.size());
  storage_->Flush();
  // The new end record sits right after the directory, at its start plus its size.
  end_position_ = position + size;
  on_disk_ = true;
}

}  // namespace quarnix::zip
