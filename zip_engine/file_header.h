// One entry of an archive as its central directory record describes it. In memory the name is
// UTF-8 with "/" separators; on disk it is CP437, or UTF-8 with flag bit 11 when CP437 cannot
// hold it (ConvertName switches between the two forms).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "zip_engine/zip_buffer.h"

namespace quarnix::zip {

class CZipStorage;

inline constexpr uint32_t kCentralSignature = 0x02014b50;
inline constexpr uint32_t kLocalSignature = 0x04034b50;
inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr uint32_t kDescriptorSignature = 0x08074b50;
inline constexpr size_t kCentralFixedSize = 46;
inline constexpr size_t kLocalFixedSize = 30;
inline constexpr size_t kEndFixedSize = 22;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;

inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;

class CZipEntryHeader {
 public:
  // Which way ConvertName turns the name.
  enum class NameForm { kMemory, kDisk };

  CZipEntryHeader() = default;

  bool IsEncrypted() const { return (flags_ & kFlagEncrypted) != 0; }
  bool HasDescriptor() const { return (flags_ & kFlagDescriptor) != 0; }
  // A folder by its attribute, or by a name that ends in "/" with no data behind it, as every
  // other reader takes it (jars, macOS and Go archives write folders without the attribute).
  bool IsDirectory() const {
    return (external_attributes_ & kAttributeDirectory) != 0 || folder_by_name_;
  }
  // Bytes of the central record: 46 + name + extra field + comment.
  size_t GetSize() const { return kCentralFixedSize + file_name_.size() + extra_field_.size() + comment_.size(); }

  std::string GetFileName() const { return std::string(file_name_.view()); }
  std::string_view GetFileNameView() const { return file_name_.view(); }
  void SetFileName(std::string_view name) { file_name_.Assign(name); }

  // DOS date and time <-> local calendar time.
  void SetTime(std::time_t time);
  std::time_t GetTime() const;

  uint16_t GetVersionMadeBy() const { return version_made_by_; }
  void SetVersionMadeBy(uint16_t version) { version_made_by_ = version; }
  uint16_t GetVersionNeeded() const { return version_needed_; }
  void SetVersionNeeded(uint16_t version) { version_needed_ = version; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  uint16_t GetMethod() const { return method_; }
  void SetMethod(uint16_t method) { method_ = method; }
  uint16_t GetDosTime() const { return time_; }
  void SetDosTime(uint16_t time) { time_ = time; }
  uint16_t GetDosDate() const { return date_; }
  void SetDosDate(uint16_t date) { date_ = date; }
  uint32_t GetCrc32() const { return crc32_; }
  void SetCrc32(uint32_t crc) { crc32_ = crc; }
  uint32_t GetCompressedSize() const { return compressed_size_; }
  void SetCompressedSize(uint32_t size) { compressed_size_ = size; }
  uint32_t GetUncompressedSize() const { return uncompressed_size_; }
  void SetUncompressedSize(uint32_t size) { uncompressed_size_ = size; }
  uint16_t GetDiskNumberStart() const { return disk_number_start_; }
  void SetDiskNumberStart(uint16_t disk) { disk_number_start_ = disk; }
  uint16_t GetInternalAttributes() const { return internal_attributes_; }
  void SetInternalAttributes(uint16_t attributes) { internal_attributes_ = attributes; }
  uint32_t GetExternalAttributes() const { return external_attributes_; }
  void SetExternalAttributes(uint32_t attributes) { external_attributes_ = attributes; }
  uint32_t GetLocalHeaderOffset() const { return local_header_offset_; }
  void SetLocalHeaderOffset(uint32_t offset) { local_header_offset_ = offset; }
  const CZipBuffer& GetExtraField() const { return extra_field_; }
  void SetExtraField(std::string_view bytes) { extra_field_.Assign(bytes); }
  const CZipBuffer& GetComment() const { return comment_; }
  void SetComment(std::string_view text) { comment_.Assign(text); }

  // To disk: UTF-8 -> CP437 (or UTF-8 with bit 11), "\" -> "/", and a folder's trailing "/";
  // to memory: CP437 -> UTF-8 unless bit 11 is set, "\" -> "/", a folder's trailing "/" off
  // (an entry without the folder attribute whose name ends in "/" and which holds no data
  // becomes a folder here; one that holds data keeps its "/").
  void ConvertName(NameForm form);

  // Parses one central record from `bytes`; returns the bytes used, or 0 when the signature
  // is wrong or the record is longer than `bytes`.
  size_t ReadCentral(const uint8_t* bytes, size_t available);
  // Writes the central record, name, extra field and comment; returns the byte count.
  size_t WriteCentral(CZipStorage& storage) const;
  // Reads the local header at the storage's position and checks it against this header;
  // on success reads past the name and stores the local extra field in `extra_field`. Returns
  // the local header's length (fixed part, name and extra field), 0 when it does not match.
  size_t CheckLocal(CZipStorage& storage, CZipBuffer& extra_field) const;
  // The same for a local header already in memory, `length` bytes that must hold exactly it.
  size_t CheckLocal(const uint8_t* bytes, size_t length, CZipBuffer& extra_field) const;
  // Writes the local header; the extra field is written as it stands.
  void WriteLocal(CZipStorage& storage) const;
  // Fills the fields of a new entry before its local header is written: versions 20 (made on
  // NTFS when the name needs bit 11, so that peers honour the bit), method
  // (0 for level 0 and folders, else 8), the deflate option and encryption flags (bit 11 is
  // kept), zero CRC and sizes (12 bytes of encryption header when encrypted). False when the
  // name, extra field or comment is longer than 65535 bytes.
  bool PrepareData(int level, bool encrypted);

 private:
  std::string DiskName(uint16_t& flags) const;
  // The local header's length as its fixed part gives it, 0 when that part does not match.
  size_t CheckLocalFixed(const uint8_t* record) const;

  uint32_t signature_ = kCentralSignature;
  uint16_t version_made_by_ = 0;
  uint16_t version_needed_ = 0;
  uint16_t flags_ = 0;
  uint16_t method_ = 8;
  uint16_t time_ = 0;
  uint16_t date_ = 0;
  uint32_t crc32_ = 0;
  uint32_t compressed_size_ = 0;
  uint32_t uncompressed_size_ = 0;
  uint16_t disk_number_start_ = 0;
  uint16_t internal_attributes_ = 0;
  uint32_t external_attributes_ = kAttributeArchive;
  uint32_t local_header_offset_ = 0;
  CZipBuffer extra_field_;
  CZipBuffer file_name_;
  CZipBuffer comment_;
  // Whether a folder entry's name ends in "/" on disk (in memory it never does). New entries
  // get the "/" that other tools look for; entries read keep what they had.
  bool folder_slash_on_disk_ = true;
  // A folder by its name alone (see IsDirectory); the attributes stay as they were read.
  bool folder_by_name_ = false;
};

}  // namespace quarnix::zip
