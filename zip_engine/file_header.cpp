/*
 * Reads, writes and checks the central and local header records of one ZIP entry, and turns its
 * name between the form kept in memory and the form stored on disk. ReadCentral fills the fields
 * from raw bytes; ConvertName(kMemory) then normalises the name and settles whether the entry is a
 * folder. ConvertName(kDisk) or DiskName produce the stored name and may set bit 11. WriteCentral
 * and WriteLocal write the name bytes as they stand, and CheckLocal compares a local header with
 * these fields without changing them.
 */
#include "zip_engine/file_header.h"

#include <algorithm>
#include <string>

#include "platform/file/file_attributes.h"
#include "zip_engine/code_page.h"
#include "zip_engine/little_endian.h"
#include "zip_engine/storage.h"

namespace quarnix::zip {
namespace {

// The record's length fields are 16 bits wide, so a 65536-byte name would be written as length 0.
constexpr size_t kMaxFieldLength = 0xFFFF;

void ReplaceBackslashes(std::string& name) { std::replace(name.begin(), name.end(), '\\', '/'); }

// Version made by: MS-DOS attributes, format 2.0. Info-ZIP reads every name of an MS-DOS
// entry as code page 437, bit 11 or not, so a UTF-8 name goes out as made on NTFS (the same
// attributes), where bit 11 is honoured.
constexpr uint16_t kMadeByDos = 20;
constexpr uint16_t kMadeByNtfs = (11 << 8) | 20;

}  // namespace

// The name as it goes to disk (the memory form is UTF-8 with "/"), with bit 11 added to
// `flags` when code page 437 cannot hold it.
std::string CZipEntryHeader::DiskName(uint16_t& flags) const {
  // flags is a reference so that ConvertName can update flags_, while CheckLocalFixed passes a
  // copy and stays const.
  std::string name(file_name_.view());
  ReplaceBackslashes(name);
  std::string cp437;
  // With bit 11 already set, the name stays UTF-8. Otherwise it goes out as CP437 when every
  // character converts, else as UTF-8 with bit 11 added.
  if ((flags & kFlagUtf8Name) == 0) {
    if (Utf8ToCp437(name, cp437)) {
      name.swap(cp437);
    } else {
      flags |= kFlagUtf8Name;
    }
  }
  // Other tools know a folder entry by its trailing "/", not by its attributes.
  if (IsDirectory() && folder_slash_on_disk_ && !name.ends_with('/')) name += '/';
  return name;
}

void CZipEntryHeader::SetTime(std::time_t time) { platform::TimeToDos(time, date_, time_); }

std::time_t CZipEntryHeader::GetTime() const { return platform::DosToTime(date_, time_); }

void CZipEntryHeader::ConvertName(NameForm form) {
  if (form == NameForm::kDisk) {
    // DiskName gets flags_ itself, so a name CP437 cannot hold leaves bit 11 set for the records
    // written next.
    file_name_.Assign(DiskName(flags_));
    return;
  }
  std::string name(file_name_.view());
  if ((flags_ & kFlagUtf8Name) == 0) name = Cp437ToUtf8(name);
  // Tools on Windows may store "\"; in memory "/" is the one separator.
  ReplaceBackslashes(name);
  // In memory a folder's name has no trailing "/"; whether the disk name had one is kept, so
  // that a rewritten central record names the entry exactly as its local header does.
  folder_by_name_ = (external_attributes_ & kAttributeDirectory) == 0 && name.size() > 1 &&
                    name.ends_with('/') && uncompressed_size_ == 0;
  if (IsDirectory()) {
    // A doubled slash is kept whole and marks no slash on disk, so "dir//" stays "dir//" in memory
    // and on disk instead of shrinking to "dir/".
    folder_slash_on_disk_ = name.size() > 1 && name.ends_with('/') && !name.ends_with("//");
    if (folder_slash_on_disk_) name.pop_back();
  }
  file_name_.Assign(name);
}

size_t CZipEntryHeader::ReadCentral(const uint8_t* bytes, size_t available) {
  // Both checks come before any field is set, so a failed read leaves the header unchanged.
  if (available < kCentralFixedSize || ReadLe32(bytes) != kCentralSignature) return 0;
  uint16_t name_length = ReadLe16(bytes + 28);
  uint16_t extra_length = ReadLe16(bytes + 30);
  uint16_t comment_length = ReadLe16(bytes + 32);
  // Summed in size_t, so the three 16-bit lengths cannot overflow; for example, 46 + 12 + 5 + 9 =
  // 72 for the tests' sample.
  size_t total = kCentralFixedSize + name_length + extra_length + comment_length;
  if (total > available) return 0;
  signature_ = kCentralSignature;
  version_made_by_ = ReadLe16(bytes + 4);
  version_needed_ = ReadLe16(bytes + 6);
  flags_ = ReadLe16(bytes + 8);
  method_ = ReadLe16(bytes + 10);
  time_ = ReadLe16(bytes + 12);
  date_ = ReadLe16(bytes + 14);
  crc32_ = ReadLe32(bytes + 16);
  compressed_size_ = ReadLe32(bytes + 20);
  uncompressed_size_ = ReadLe32(bytes + 24);
  disk_number_start_ = ReadLe16(bytes + 34);
  internal_attributes_ = ReadLe16(bytes + 36);
  external_attributes_ = ReadLe32(bytes + 38);
  local_header_offset_ = ReadLe32(bytes + 42);
  const uint8_t* p = bytes + kCentralFixedSize;
  file_name_.Assign(p, name_length);
  extra_field_.Assign(p + name_length, extra_length);
  comment_.Assign(p + name_length + extra_length, comment_length);
  return total;
}

size_t CZipEntryHeader::WriteCentral(CZipStorage& storage) const {
  uint8_t record[kCentralFixedSize];
  WriteLe32(record, kCentralSignature);
  WriteLe16(record + 4, version_made_by_);
  WriteLe16(record + 6, version_needed_);
  WriteLe16(record + 8, flags_);
  WriteLe16(record + 10, method_);
  WriteLe16(record + 12, time_);
  WriteLe16(record + 14, date_);
  WriteLe32(record + 16, crc32_);
  WriteLe32(record + 20, compressed_size_);
  WriteLe32(record + 24, uncompressed_size_);
  WriteLe16(record + 28, static_cast<uint16_t>(file_name_.size()));
  WriteLe16(record + 30, static_cast<uint16_t>(extra_field_.size()));
  WriteLe16(record + 32, static_cast<uint16_t>(comment_.size()));
  WriteLe16(record + 34, disk_number_start_);
  WriteLe16(record + 36, internal_attributes_);
  WriteLe32(record + 38, external_attributes_);
  WriteLe32(record + 42, local_header_offset_);
  storage.Write(record, sizeof(record));
  storage.Write(file_name_.data(), file_name_.size());
  storage.Write(extra_field_.data(), extra_field_.size());
  storage.Write(comment_.data(), comment_.size());
  return GetSize();
}

size_t CZipEntryHeader::CheckLocalFixed(const uint8_t* record) const {
  if (ReadLe32(record) != kLocalSignature) return 0;
  // Flags must match exactly, and only methods 0 and 8 are accepted.
  if (ReadLe16(record + 6) != flags_) return 0;
  uint16_t method = ReadLe16(record + 8);
  if (method != method_ || (method != 0 && method != 8)) return 0;
  uint16_t name_length = ReadLe16(record + 26);
  uint16_t flags = flags_;
  // Only the length of the disk name is compared, computed on a copy of the flags.
  if (name_length != DiskName(flags).size()) return 0;
  // With the descriptor flag set, the local CRC and sizes are left uncompared.
  if (!HasDescriptor() &&
      (ReadLe32(record + 14) != crc32_ || ReadLe32(record + 18) != compressed_size_ ||
       ReadLe32(record + 22) != uncompressed_size_)) {
    return 0;
  }
  // The local extra field's length comes from the local header and may differ from the central
  // one.
  return kLocalFixedSize + name_length + ReadLe16(record + 28);
}

size_t CZipEntryHeader::CheckLocal(CZipStorage& storage, CZipBuffer& extra_field) const {
  uint8_t record[kLocalFixedSize];
  storage.Read(record, sizeof(record), CZipStorage::ReadSpan::kThisVolume);
  const size_t length = CheckLocalFixed(record);
  if (length == 0) return 0;
  // The name (not compared) and the extra field, in one read.
  const uint16_t name_length = ReadLe16(record + 26);
  // For a 12-byte name and a 5-byte extra field the length is 47, so 17 bytes are read and the
  // last 5 become extra_field.
  CZipBuffer rest(length - kLocalFixedSize);
  storage.Read(rest.data(), rest.size(), CZipStorage::ReadSpan::kThisVolume);
  extra_field.Assign(rest.data() + name_length, rest.size() - name_length);
  return length;
}

size_t CZipEntryHeader::CheckLocal(const uint8_t* bytes, size_t length, CZipBuffer& extra_field) const {
  // length must be exactly the header's size, so one byte more or less gives 0; the first test
  // keeps the fixed part from being read past the buffer.
  if (length < kLocalFixedSize || CheckLocalFixed(bytes) != length) return 0;
  const size_t extra_start = kLocalFixedSize + ReadLe16(bytes + 26);
  extra_field.Assign(bytes + extra_start, length - extra_start);
  return length;
}

void CZipEntryHeader::WriteLocal(CZipStorage& storage) const {
  uint8_t record[kLocalFixedSize];
  WriteLe32(record, kLocalSignature);
  WriteLe16(record + 4, version_needed_);
  WriteLe16(record + 6, flags_);
  WriteLe16(record + 8, method_);
  WriteLe16(record + 10, time_);
  WriteLe16(record + 12, date_);
  WriteLe32(record + 14, crc32_);
  WriteLe32(record + 18, compressed_size_);
  WriteLe32(record + 22, uncompressed_size_);
  WriteLe16(record + 26, static_cast<uint16_t>(file_name_.size()));
  WriteLe16(record + 28, static_cast<uint16_t>(extra_field_.size()));
  storage.Write(record, sizeof(record));
  storage.Write(file_name_.data(), file_name_.size());
  storage.Write(extra_field_.data(), extra_field_.size());
}

bool CZipEntryHeader::PrepareData(int level, bool encrypted) {
  signature_ = kCentralSignature;
  // Follows bit 11 as flags_ holds it at this call.
  version_made_by_ = (flags_ & kFlagUtf8Name) != 0 ? kMadeByNtfs : kMadeByDos;
  version_needed_ = 20;
  method_ = (level == 0 || IsDirectory()) ? 0 : 8;
  // Every flag bit but bit 11 is cleared. Levels 1, 2, 8 and 9 set a deflate option (6, 4, 2, 2);
  // other levels, such as -1 or 6, set none.
  uint16_t flags = flags_ & kFlagUtf8Name;
  if (method_ == 8) {
    if (level == 1) {
      flags |= 6;
    } else if (level == 2) {
      flags |= 4;
    } else if (level == 8 || level == 9) {
      flags |= 2;
    }
  }
  if (encrypted) flags |= kFlagEncrypted | kFlagDescriptor;
  flags_ = flags;
  crc32_ = 0;
  uncompressed_size_ = 0;
  // Encryption adds flags 1 | 8 = 9 and counts the 12-byte encryption header as compressed data.
  compressed_size_ = encrypted ? 12 : 0;
  internal_attributes_ = 0;
  return file_name_.size() <= kMaxFieldLength && extra_field_.size() <= kMaxFieldLength &&
         comment_.size() <= kMaxFieldLength;
}

}  // namespace quarnix::zip
