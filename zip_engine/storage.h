// The archive file underneath the engine: one file with a 65535-byte write buffer, or, for an
// existing numbered volume set (name.000, name.001, ..., name.zip), the volume in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file/file.h"
#include "zip_engine/zip_buffer.h"

namespace quarnix::zip {

// The archive file object: the platform's file (open by path and mode, read, write, seek,
// position, length, set length, flush, close).
using CZipBigFile = platform::File;

inline constexpr size_t kWriteBufferSize = 65535;

class CZipStorage {
 public:
  enum OpenMode { kOpen = 0, kOpenReadOnly = 1, kCreate = 2 };
  enum SpanMode {
    kSingleFile = 0,
    kRemovableVolumes = 1,  // needs a disk-change callback; none exists here
    kNumberedVolumes = 2,
    kDetectByDrive = 3,
    kDetectNumbered = 4,
  };

  void Open(const std::string& path, OpenMode mode, int volume_size);
  // Flushes, then closes.
  void Close();
  // Closes after an error: nothing is written and nothing raised.
  void Abandon();
  bool IsOpen() const { return current_disk_ >= 0; }
  bool IsReadOnly() const { return read_only_; }

  // Told the end record's disk number: 0 is a single file, else a numbered volume set.
  void UpdateSpanMode(uint16_t last_disk);
  void ChangeDisk(int disk);
  // 0 single file, 1 a volume set being created (never here), -1 an existing volume set.
  int IsSpanMode() const;
  int GetCurrentDisk() const { return current_disk_; }

  // Whether the bytes of one read must lie in the volume in use or may continue on the next.
  enum class ReadSpan { kThisVolume, kAcrossVolumes };
  // Returns `count` or raises cause 10.
  size_t Read(void* buffer, size_t count, ReadSpan span);
  void Write(const void* buffer, size_t count);
  void Flush();
  // Drops the buffered bytes unwritten (an unfinished entry after an error).
  void DiscardBuffer() { buffered_ = 0; }
  // Flushes, then moves the file position.
  void Seek(uint64_t position);
  uint64_t SeekToEnd();
  uint64_t GetPosition() const;
  // Bytes from the position to the end of the volume in use.
  uint64_t GetRemainingInVolume() const;

  // Direct access for moving data and truncating; flush first.
  CZipBigFile& file() { return file_; }
  const std::string& GetCurrentPath() const { return file_.GetFilePath(); }

  // The name of volume `disk` of the numbered set whose last volume is `last_disk`, built from
  // the path of any volume: path without extension + ".zip" for the last, else ".%.3d".
  static std::string GetVolumeName(const std::string& path, int disk, int last_disk);

 private:
  void Reset();

  CZipBigFile file_;
  CZipBuffer write_buffer_;
  size_t buffered_ = 0;
  uint64_t bytes_written_ = 0;
  int current_disk_ = -1;
  SpanMode span_mode_ = kSingleFile;
  int volume_count_ = 0;
  bool read_only_ = false;
};

}  // namespace quarnix::zip
