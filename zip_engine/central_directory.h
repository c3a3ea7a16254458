// All headers of an open archive, in central-directory order, with the end record's values.
// Offsets in headers are relative to the archive proper; `bytes_before` (a stub in front of
// the archive) is added whenever the file is positioned.
#pragma once

#include <cstdint>
#include <vector>

#include "zip_engine/file_header.h"
#include "zip_engine/zip_buffer.h"

namespace quarnix::zip {

class CZipStorage;

class CZipCentralDirectory {
 public:
  static constexpr uint32_t kSearchBlockSize = 32768;
  static constexpr uint64_t kMaxEndSearch = kEndFixedSize + 65535;
  // The largest offset or size the format can hold (no ZIP64).
  static constexpr uint64_t kMaxArchiveOffset = 0xFFFFFFFFu;

  void Init(CZipStorage* storage);
  // Loads the end record and every header; raises cause 10 or 18 on a damaged archive.
  void Read();
  // Releases the headers, the comment, the current header and the local extra field.
  void Clear();
  // Releases the current header and the local extra field only.
  void ClearCurrent();
  int GetCount() const { return static_cast<int>(headers_.size()); }
  bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }

  // Makes entry `index` current and checks its local header, read from the file or, when
  // given, `local_header` (its bytes read already); raises cause 10 when it does not match.
  // Returns where the entry's data starts; the storage is positioned there when the header was
  // read from the file.
  uint64_t OpenFile(int index, const CZipBuffer* local_header = nullptr);
  // Checks the data descriptor of the current entry (when it has one) and clears it.
  void CloseFile();
  // Appends a copy of `header` as the current entry, cuts the old central directory off and
  // positions the storage at the end of the file.
  void AddNewFile(const CZipEntryHeader& header);
  // Writes the sizes and CRC of the finished current entry and clears it.
  void CloseNewFile();
  void RemoveFile(int index);
  void RemoveFromDisk();
  // Writes the central directory and end record unless the one on disk is unchanged.
  void Write();

  // Position of the end record in the file; raises cause 18 when there is none.
  uint64_t LocateEndRecord();

  CZipEntryHeader* current() { return current_ < 0 ? nullptr : &headers_[current_]; }
  int current_index() const { return current_; }
  CZipEntryHeader& header(int index) { return headers_[index]; }
  const CZipEntryHeader& header(int index) const { return headers_[index]; }
  uint64_t bytes_before() const { return bytes_before_; }
  bool on_disk() const { return on_disk_; }
  const CZipBuffer& local_extra_field() const { return local_extra_field_; }

  // The end record's values (as read, or as last written).
  uint16_t this_disk() const { return this_disk_; }
  uint16_t disk_with_cd() const { return disk_with_cd_; }
  uint16_t entries_on_disk() const { return entries_on_disk_; }
  uint16_t total_entries() const { return total_entries_; }
  uint32_t size() const { return size_; }
  uint32_t offset() const { return offset_; }
  const CZipBuffer& comment() const { return comment_; }
  uint64_t end_position() const { return end_position_; }

 private:
  void ReadHeaders();

  uint16_t this_disk_ = 0;
  uint16_t disk_with_cd_ = 0;
  uint16_t entries_on_disk_ = 0;
  uint16_t total_entries_ = 0;
  uint32_t size_ = 0;
  uint32_t offset_ = 0;
  CZipBuffer comment_;
  uint64_t end_position_ = 0;

  CZipStorage* storage_ = nullptr;
  std::vector<CZipEntryHeader> headers_;
  int current_ = -1;
  uint64_t bytes_before_ = 0;
  bool on_disk_ = false;
  CZipBuffer local_extra_field_;
};

}  // namespace quarnix::zip
