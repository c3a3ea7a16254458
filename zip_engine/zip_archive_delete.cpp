// Deleting entries by moving the data behind each one down over it, from the highest index to
// the lowest; the new central directory is written when the archive is closed.
#include <algorithm>

#include "platform/errors/error_codes.h"
#include "platform/file/file.h"
#include "zip_engine/zip_archive.h"

namespace quarnix::zip {

// Checks that each entry's local header offset is strictly greater than the one before it, lies
// below the central directory offset (no upper bound while the directory is not on disk), and
// starts on disk 0; the first entry it fails on raises a generic CZipException.
void CZipArchive::CheckEntryOrder() const {
  // Moving data assumes each entry ends where the next begins. An archive whose entries lie
  // in another order (or past its central directory) would be damaged, so it is refused.
  uint32_t limit = central_dir_.on_disk() ? central_dir_.offset() : 0xFFFFFFFFu;
  for (int i = 0; i < central_dir_.GetCount(); ++i) {
    const CZipEntryHeader& entry = central_dir_.header(i);
    // Index 0 has no predecessor; two entries with equal offsets count as out of order.
    bool ordered = i == 0 || entry.GetLocalHeaderOffset() > central_dir_.header(i - 1).GetLocalHeaderOffset();
    if (!ordered || entry.GetLocalHeaderOffset() >= limit || entry.GetDiskNumberStart() != 0) {
      throw CZipException(kCauseGeneric, storage_.GetCurrentPath(),
                          "The entries do not lie in the archive in central-directory order; "
                          "deleting would damage it");
    }
  }
}

void CZipArchive::DeleteFiles(std::vector<int> indices) {
  // A closed archive, a volume set or an entry still open makes the call a silent no-op rather
  // than an error.
  if (IsClosed() || storage_.IsSpanMode() != 0 || file_state_ != kNothing) return;
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // Sorted, deduplicated and filtered: with four entries, {2, 0, 2, 99} becomes {0, 2}.
  std::erase_if(indices, [this](int index) { return !central_dir_.IsValidIndex(index); });
  if (indices.empty()) return;
  if (storage_.IsReadOnly()) {
    throw platform::FileError(platform::kErrorAccessDenied, storage_.GetCurrentPath());
  }
  // The order check and the read-only check both run before any byte moves, so a refusal leaves
  // the file exactly as it was.
  CheckEntryOrder();
  central_dir_.RemoveFromDisk();
  io_buffer_.Allocate(kIoBufferSize);
  try {
    // Highest index first: RemoveFile at a higher index never renumbers lower ones, so the
    // remaining sorted indices stay valid.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) DeleteInternal(*it);
  } catch (...) {
    // Some data may already have moved, so the headers are marked damaged before the exception
    // goes on.
    headers_damaged_ = true;
    io_buffer_.Release();
    throw;
  }
  io_buffer_.Release();
}

void CZipArchive::DeleteInternal(int index) {
  uint32_t shift = 0;
  uint32_t start = central_dir_.header(index).GetLocalHeaderOffset();
  // The last entry has nothing after it: the file is cut at its local header, shift stays 0 and no
  // offsets need updating.
  if (index == central_dir_.GetCount() - 1) {
    storage_.file().SetLength(central_dir_.bytes_before() + start);
  } else {
    shift = MoveData(start, central_dir_.header(index + 1).GetLocalHeaderOffset());
  }
  central_dir_.RemoveFile(index);
  if (shift != 0) {
    // After RemoveFile, the entry that was at index + 1 now sits at index, so the adjustment
    // starts there.
    for (int i = index; i < central_dir_.GetCount(); ++i) {
      CZipEntryHeader& entry = central_dir_.header(i);
      entry.SetLocalHeaderOffset(entry.GetLocalHeaderOffset() - shift);
    }
  }
}

// Copies everything from end to the file's end down to start in chunks of kIoBufferSize, lowest
// first; because start lies below end, a write never lands on bytes not yet read. Offsets are
// archive-relative, and bytes_before turns them into file positions.
uint32_t CZipArchive::MoveData(uint32_t start, uint32_t end) {
  CZipBigFile& file = storage_.file();
  uint64_t before = central_dir_.bytes_before();
  uint64_t length = file.GetLength();
  if (end + before > length) ThrowError(kErrorBadZipFile);
  uint64_t to_move = length - (end + before);
  size_t step = static_cast<size_t>(std::min<uint64_t>(to_move, kIoBufferSize));
  uint64_t moved = 0;
  while (step != 0) {
    file.Seek(static_cast<int64_t>(end + before + moved), platform::SeekFrom::kBegin);
    size_t n = file.Read(io_buffer_.data(), step);
    if (n != 0) {
      file.Seek(static_cast<int64_t>(start + before + moved), platform::SeekFrom::kBegin);
      file.Write(io_buffer_.data(), n);
    }
    moved += n;
    // A short read ends the loop, and the count check below then reports the move as failed.
    if (n != step) break;
    step = static_cast<size_t>(std::min<uint64_t>(to_move - moved, kIoBufferSize));
  }
  if (moved != to_move) ThrowError(kErrorBadMove);
  // Returns the removed span, which DeleteInternal subtracts from every later entry's offset.
  file.SetLength(length - (end - start));
  return end - start;
}

}  // namespace quarnix::zip
