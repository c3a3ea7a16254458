/*
 * Wraps the archive file so the engine reads and writes through one object. Writes gather in a
 * buffer of kWriteBufferSize bytes and reach the file on Flush, and reads, seeks and positions
 * flush first or count the buffered bytes, so both directions see one position. Open comes first.
 * UpdateSpanMode, given the end record's last disk, can then turn an opened archive into a
 * numbered volume set. Read and ChangeDisk then move between its volumes, named by GetVolumeName
 * from the current path.
 */
#include "zip_engine/storage.h"

#include <cstdio>
#include <cstring>

#include "zip_engine/zip_exception.h"

namespace quarnix::zip {

void CZipStorage::Open(const std::string& path, OpenMode mode, int volume_size) {
  platform::FileMode file_mode;
  switch (mode) {
    case kOpen: file_mode = platform::FileMode::kReadWrite; break;
    case kOpenReadOnly: file_mode = platform::FileMode::kRead; break;
    case kCreate: file_mode = platform::FileMode::kCreate; break;
    default: throw CZipException(kCauseGeneric, path, "Unknown archive open mode");
  }
  file_.Open(path, file_mode);
  read_only_ = mode == kOpenReadOnly;
  // A created archive is always a single file. An opened one stays in a detect mode, which
  // IsSpanMode reports as 0, until UpdateSpanMode settles it.
  span_mode_ = mode == kCreate ? kSingleFile : (volume_size == 0 ? kDetectByDrive : kDetectNumbered);
  write_buffer_.Allocate(kWriteBufferSize);
  buffered_ = 0;
  bytes_written_ = 0;
  volume_count_ = 0;
  // Disk 0 here is what makes IsOpen true; Reset sets -1.
  current_disk_ = 0;
}

void CZipStorage::Close() {
  Flush();
  Reset();
  file_.Close();
}

void CZipStorage::Abandon() {
  Reset();
  try {
    file_.Close();
  } catch (const platform::FileError&) {
    // After an error only the handle matters, and it is gone.
  }
}

// Leaves the storage closed: IsOpen turns false, Write raises because the buffer is released, and
// pending bytes are dropped, so Close flushes before calling this.
void CZipStorage::Reset() {
  buffered_ = 0;
  write_buffer_.Release();
  current_disk_ = -1;
  span_mode_ = kSingleFile;
}

void CZipStorage::UpdateSpanMode(uint16_t last_disk) {
  current_disk_ = last_disk;
  if (last_disk == 0) {
    span_mode_ = kSingleFile;
    return;
  }
  // Without drive letters there is no removable medium: every volume set is numbered.
  span_mode_ = kNumberedVolumes;
  // This holds the last disk number, not a count: for set.000, set.001 and set.zip it is 2.
  volume_count_ = last_disk;
  // With the buffer released, any later Write raises, so a volume set is only read.
  write_buffer_.Release();
  buffered_ = 0;
}

int CZipStorage::IsSpanMode() const {
  if (span_mode_ == kNumberedVolumes || span_mode_ == kRemovableVolumes) return -1;
  return 0;
}

void CZipStorage::ChangeDisk(int disk) {
  // Asking for the disk already in use does not reopen the file.
  if (disk == current_disk_) return;
  if (span_mode_ != kNumberedVolumes || disk < 0 || disk > volume_count_) {
    throw CZipException(kCauseBadZipFile, GetCurrentPath());
  }
  // The name comes from whichever volume is open; a disk equal to volume_count_ gives the .zip
  // name.
  std::string name = GetVolumeName(GetCurrentPath(), disk, volume_count_);
  file_.Close();
  current_disk_ = disk;
  file_.Open(name, platform::FileMode::kRead);
}

size_t CZipStorage::Read(void* buffer, size_t count, ReadSpan span) {
  if (count == 0) return 0;
  // Pending writes go out first, so the read starts where GetPosition said it would.
  if (buffered_ != 0) Flush();
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = file_.Read(bytes, count);
  // A read that finds nothing at the end of a volume moves on to the next one whatever the span. A
  // record may therefore start on the next volume, but only an across-volume read may continue
  // into it.
  while (done == 0) {
    if (span_mode_ != kNumberedVolumes || current_disk_ >= volume_count_) {
      throw CZipException(kCauseBadZipFile, GetCurrentPath());
    }
    ChangeDisk(current_disk_ + 1);
    done = file_.Read(bytes, count);
  }
  if (done == count) return count;
  // Example: a 10-byte read with 4 bytes left here, 4 in the next volume and 4 in the last ends on
  // the last volume, taking 2 bytes from it.
  if (span == ReadSpan::kAcrossVolumes && span_mode_ == kNumberedVolumes) {
    while (done < count && current_disk_ < volume_count_) {
      ChangeDisk(current_disk_ + 1);
      size_t got = file_.Read(bytes + done, count - done);
      if (got == 0) break;
      done += got;
    }
    if (done == count) return count;
  }
  throw CZipException(kCauseBadZipFile, GetCurrentPath());
}

void CZipStorage::Write(const void* buffer, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (write_buffer_.empty()) {
    throw CZipException(kCauseGeneric, GetCurrentPath(), "The archive is not open for writing");
  }
  while (count > 0) {
    // Example: with 3 bytes buffered, a 70000-byte write copies 65532 and flushes 65535, then
    // buffers the last 4468.
    size_t room = write_buffer_.size() - buffered_;
    size_t n = count < room ? count : room;
    std::memcpy(write_buffer_.data() + buffered_, bytes, n);
    buffered_ += n;
    bytes += n;
    count -= n;
    if (buffered_ == write_buffer_.size()) Flush();
  }
}

void CZipStorage::Flush() {
  if (buffered_ == 0) return;
  // Cleared first: a failed write must not be retried from a stale buffer.
  size_t n = buffered_;
  buffered_ = 0;
  file_.Write(write_buffer_.data(), n);
  bytes_written_ += n;
}

void CZipStorage::Seek(uint64_t position) {
  Flush();
  file_.Seek(static_cast<int64_t>(position), platform::SeekFrom::kBegin);
}

uint64_t CZipStorage::SeekToEnd() {
  Flush();
  return file_.Seek(0, platform::SeekFrom::kEnd);
}

// Buffered bytes count as written, so a position taken before a flush still matches the final
// file.
uint64_t CZipStorage::GetPosition() const { return file_.GetPosition() + buffered_; }

uint64_t CZipStorage::GetRemainingInVolume() const {
  uint64_t length = file_.GetLength();
  uint64_t position = GetPosition();
  // Clamped to 0 when the position lies past the file's current length, as it can while bytes are
  // still buffered.
  return position < length ? length - position : 0;
}

std::string CZipStorage::GetVolumeName(const std::string& path, int disk, int last_disk) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // The extension is dropped only when the last dot follows the last slash, so /arc.d/backup keeps
  // its whole path as the stem.
  std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? path.substr(0, dot)
                         : path;
  if (disk == last_disk) return stem + ".zip";
  char number[16];
  // %.3d pads to at least three digits: disk 1 gives .001 and disk 1234 gives .1234.
  std::snprintf(number, sizeof(number), ".%.3d", disk);
  return stem + number;
}

}  // namespace quarnix::zip
