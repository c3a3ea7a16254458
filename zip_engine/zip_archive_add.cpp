// Adding files from disk. Each file is read whole when it fits the whole-entry limit and, when
// it is deflated without a password, compressed whole (libdeflate); a larger one is deflated in
// blocks on every thread and joined into one stream; encrypted and stored entries go through
// WriteNewFile as any caller's data would. AddNewFiles prepares the next files on the other
// threads while the current one is written. What is written never depends on the number of
// threads: only the size of a file and its level and password choose the way it is compressed.
#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <thread>

#include "platform/file/file.h"
#include "platform/file/file_attributes.h"
#include "zip_engine/block_deflate.h"
#include "zip_engine/deflate_codec.h"
#include "zip_engine/entry_prefetch.h"
#include "zip_engine/work_queue.h"
#include "zip_engine/zip_archive.h"
#include "zip_engine/zlib_stream.h"

namespace quarnix::zip {

// One source file as a thread prepared it.
struct PreparedFile {
  enum Outcome { kUnreadable, kWhole, kLarge };
  Outcome outcome = kUnreadable;
  // kWhole: the file's bytes, compressed when `compressed`; kLarge: the file, open at its start.
  CZipBuffer data;
  size_t size = 0;
  bool compressed = false;
  uint32_t crc = 0;
  uint64_t original_size = 0;
  platform::File file;
};

// Each thread's compressors, made when first needed.
struct ThreadCodecs {
  std::array<std::unique_ptr<WholeDeflater>, 10> deflaters;
  ZlibStream zlib;

  WholeDeflater& Deflater(int level) {
    std::unique_ptr<WholeDeflater>& deflater = deflaters[level < 0 ? 6 : level];
    if (!deflater) deflater = std::make_unique<WholeDeflater>(level);
    return *deflater;
  }
};

// The threads of one AddNewFiles call and their compressors. The queue is declared last, so
// its workers are gone before the compressors they use.
class AddPipeline {
 public:
  explicit AddPipeline(int threads) : codecs_(std::max(threads, 1)), queue_(threads) {}
  ThreadCodecs& codecs(int slot) { return codecs_[slot]; }
  WorkQueue& queue() { return queue_; }

 private:
  std::vector<ThreadCodecs> codecs_;
  WorkQueue queue_;
};

namespace {

// At most this many files are prepared ahead of the one being written.
constexpr size_t kMaxFilesAhead = 64;

// Memory a file of `size` bytes may take while it is prepared: its bytes and their deflate
// bound.
uint64_t Reservation(uint64_t size) { return 2 * size + size / 16 + 4096; }

// Reads (and compresses) one file; any thread. A file that cannot be opened is left
// kUnreadable; other file errors are raised to the writer.
void Prepare(const std::string& path, int level, bool compress, size_t limit, ThreadCodecs& codecs,
             PreparedFile& out) {
  try {
    out.file.Open(path, platform::FileMode::kRead);
  } catch (const platform::FileError&) {
    out.outcome = PreparedFile::kUnreadable;
    return;
  }
  const uint64_t length = out.file.GetLength();
  if (length > limit) {
    out.outcome = PreparedFile::kLarge;
    return;
  }
  // One byte more than the length tells a file that grew since it was measured.
  CZipBuffer raw(static_cast<size_t>(length) + 1);
  const size_t n = out.file.Read(raw.data(), raw.size());
  if (n > length) {
    out.file.Seek(0, platform::SeekFrom::kBegin);
    out.outcome = PreparedFile::kLarge;
    return;
  }
  out.file.Close();
  out.outcome = PreparedFile::kWhole;
  out.original_size = n;
  out.crc = Crc32(0, raw.data(), n);
  // An empty file keeps zlib's two-byte empty stream (libdeflate writes an empty stored block).
  out.compressed = compress && n != 0;
  if (!out.compressed) {
    out.data = std::move(raw);
    out.size = n;
    return;
  }
  WholeDeflater& deflater = codecs.Deflater(level);
  out.data.Allocate(deflater.Bound(n));
  out.size = deflater.Compress(raw.data(), n, out.data.data(), out.data.size());
}

// One block of a large entry: the dictionary (the 32 KiB before the block) and the block in
// one buffer, and what deflating it gave.
struct Block {
  CZipBuffer input;
  size_t dictionary_size = 0;
  size_t size = 0;
  CZipBuffer output;
  size_t produced = 0;
  int result = 0;
  WorkQueue::TaskPtr task;
};

// Reads the next block of `file`, primed with the end of `previous` (none for the first).
std::shared_ptr<Block> ReadBlock(platform::File& file, const Block* previous) {
  auto block = std::make_shared<Block>();
  if (previous != nullptr) {
    block->dictionary_size = std::min(previous->size, kDeflateWindowSize);
  }
  block->input.Allocate(block->dictionary_size + kDeflateBlockSize);
  if (previous != nullptr) {
    const uint8_t* tail = previous->input.data() + previous->dictionary_size + previous->size -
                          block->dictionary_size;
    std::copy(tail, tail + block->dictionary_size, block->input.data());
  }
  block->size = file.Read(block->input.data() + block->dictionary_size, kDeflateBlockSize);
  return block;
}

}  // namespace

bool CZipArchive::SetThreadCount(int threads) {
  if (file_state_ != kNothing) return false;
  thread_count_ = std::max(threads, 0);
  prefetch_.reset();
  return true;
}

bool CZipArchive::SetWholeEntryLimit(size_t bytes) {
  if (file_state_ != kNothing) return false;
  whole_entry_limit_ = bytes;
  prefetch_.reset();
  return true;
}

int CZipArchive::ThreadCount() const {
  if (thread_count_ > 0) return thread_count_;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool CZipArchive::AddNewFile(const std::string& source_path, PathMode path_mode,
                             FolderEntry folder_entry, int level, uint32_t buffer_size) {
  return AddNewFiles({{source_path, path_mode, folder_entry, level}}, buffer_size).front();
}

std::vector<bool> CZipArchive::AddNewFiles(const std::vector<NewFile>& files, uint32_t buffer_size) {
  std::vector<bool> added(files.size(), false);
  if (buffer_size == 0) return added;
  AddPipeline pipeline(ThreadCount());
  const bool compress_whole = password_.empty();
  // Two files at the limit, each with its bytes and their compressed form, and no more.
  const uint64_t budget = 2 * Reservation(whole_entry_limit_);
  struct Ahead {
    size_t index;
    std::shared_ptr<PreparedFile> prepared;
    WorkQueue::TaskPtr task;
    uint64_t reserved;
  };
  std::deque<Ahead> ahead;
  uint64_t reserved = 0;
  size_t next = 0;  // the next file to look at for preparing ahead
  for (size_t i = 0; i < files.size(); ++i) {
    // Prepare the following files while this one is written, as far as memory allows. Only
    // files that will be read whole are worth it; the rest are read at their turn.
    next = std::max(next, i + 1);
    while (pipeline.queue().threads() > 1 && next < files.size() && ahead.size() < kMaxFilesAhead) {
      const NewFile& file = files[next];
      platform::FileStatus status;
      if (!platform::GetFileStatus(file.source_path, status) ||
          (status.attributes & kAttributeDirectory) != 0 || status.size > whole_entry_limit_ ||
          file.level < -1 || file.level > 9) {
        ++next;
        continue;
      }
      const uint64_t need = Reservation(status.size);
      if (reserved + need > budget) break;
      auto prepared = std::make_shared<PreparedFile>();
      const bool compress = compress_whole && file.level != 0;
      const size_t limit = whole_entry_limit_;
      auto task = pipeline.queue().Submit(
          [&pipeline, prepared, path = file.source_path, level = file.level, compress, limit](int slot) {
            Prepare(path, level, compress, limit, pipeline.codecs(slot), *prepared);
          },
          WorkQueue::Urgency::kAhead);
      ahead.push_back({next, std::move(prepared), std::move(task), need});
      reserved += need;
      ++next;
    }

    const NewFile& file = files[i];
    CZipEntryHeader header;
    header.SetFileName(DeriveEntryName(file.source_path, file.path_mode, file.folder_entry));
    std::shared_ptr<PreparedFile> prepared;
    WorkQueue::TaskPtr task;
    if (!ahead.empty() && ahead.front().index == i) {
      prepared = std::move(ahead.front().prepared);
      task = std::move(ahead.front().task);
      reserved -= ahead.front().reserved;
      ahead.pop_front();
    }
    if (header.GetFileNameView().empty()) continue;
    if (!OpenNewEntry(header, file.level, file.source_path)) continue;
    if (header.IsDirectory()) {
      StartStream();
      added[i] = CloseNewFile();
      continue;
    }
    if (!prepared) {
      prepared = std::make_shared<PreparedFile>();
      Prepare(file.source_path, file.level, compress_whole && file.level != 0, whole_entry_limit_,
              pipeline.codecs(0), *prepared);
    } else {
      pipeline.queue().Wait(task);  // raises the error met while reading
    }
    added[i] = AddPrepared(*prepared, buffer_size, pipeline);
  }
  return added;
}

bool CZipArchive::AddPrepared(PreparedFile& prepared, uint32_t buffer_size, AddPipeline& pipeline) {
  CZipEntryHeader& entry = *central_dir_.current();
  switch (prepared.outcome) {
    case PreparedFile::kUnreadable:
      // An unreadable file still gets its (empty) entry, as callers expect.
      StartStream();
      CloseNewFile();
      return false;
    case PreparedFile::kWhole:
      if (prepared.compressed && entry.GetMethod() == 8) {
        entry.SetCrc32(prepared.crc);
        total_in_ = prepared.original_size;
        WriteCompressed(prepared.data.data(), prepared.size);
        FinishNewFile();
        return true;
      }
      StartStream();
      for (size_t done = 0; done < prepared.size; done += buffer_size) {
        const size_t n = std::min<size_t>(buffer_size, prepared.size - done);
        WriteNewFile(prepared.data.data() + done, static_cast<uint32_t>(n));
      }
      return CloseNewFile();
    case PreparedFile::kLarge:
      break;
  }
  if (password_.empty() && entry.GetMethod() == 8) {
    WriteBlocks(prepared, pipeline);
    FinishNewFile();
    return true;
  }
  StartStream();
  CZipBuffer buffer(buffer_size);
  size_t n = 0;
  do {
    n = prepared.file.Read(buffer.data(), buffer_size);
    if (n != 0) WriteNewFile(buffer.data(), static_cast<uint32_t>(n));
  } while (n == buffer_size);
  prepared.file.Close();
  return CloseNewFile();
}

void CZipArchive::WriteBlocks(PreparedFile& prepared, AddPipeline& pipeline) {
  CZipEntryHeader& entry = *central_dir_.current();
  WorkQueue& queue = pipeline.queue();
  const int level = new_entry_level_;
  // Enough blocks in flight to keep every thread busy, and no more: memory stays bounded.
  const size_t in_flight_limit = 2 * static_cast<size_t>(queue.threads());
  std::deque<std::shared_ptr<Block>> in_flight;
  auto write_oldest = [&] {
    std::shared_ptr<Block> block = std::move(in_flight.front());
    in_flight.pop_front();
    queue.Wait(block->task);
    if (block->result != Z_OK) ThrowError(block->result);
    WriteCompressed(block->output.data(), block->produced);
  };
  std::shared_ptr<Block> current = ReadBlock(prepared.file, nullptr);
  while (true) {
    if (total_in_ + current->size > CZipCentralDirectory::kMaxArchiveOffset) ThrowTooLarge();
    entry.SetCrc32(Crc32(entry.GetCrc32(), current->input.data() + current->dictionary_size, current->size));
    total_in_ += current->size;
    // The block after this one is read first: only then is it known whether this is the last.
    std::shared_ptr<Block> following;
    if (current->size == kDeflateBlockSize) following = ReadBlock(prepared.file, current.get());
    const bool last = !following || following->size == 0;
    const BlockPosition position = last ? BlockPosition::kLast : BlockPosition::kInner;
    current->task = queue.Submit(
        [&pipeline, block = current, level, position](int slot) {
          block->result = DeflateBlock(pipeline.codecs(slot).zlib, level, block->input.data(),
                                       block->dictionary_size,
                                       block->input.data() + block->dictionary_size, block->size,
                                       position, block->output, block->produced);
          block->input.Release();
        },
        WorkQueue::Urgency::kNow);
    in_flight.push_back(std::move(current));
    while (in_flight.size() >= in_flight_limit) write_oldest();
    if (last) break;
    current = std::move(following);
  }
  while (!in_flight.empty()) write_oldest();
  prepared.file.Close();
}

void CZipArchive::WriteCompressed(const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(kIoBufferSize, size - done);
    CheckRoomFor(n);
    storage_.Write(data + done, n);
    total_out_ += n;
    done += n;
  }
}

}  // namespace quarnix::zip
