// Extraction on both cores: while the caller writes one entry's file, the next entries of an
// archive opened for reading are read and inflated on the other threads, in order, within a
// memory budget. Only entries that are taken whole are read ahead, and a result is used only
// when it came out sound; anything unusual is left to the caller's usual path, so every
// outcome and error stays what and where it was.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file/file.h"
#include "zip_engine/deflate_codec.h"
#include "zip_engine/work_queue.h"
#include "zip_engine/zip_buffer.h"

namespace quarnix::zip {

class EntryPrefetch {
 public:
  // What reading one entry ahead needs from its central header.
  struct Entry {
    uint64_t local_offset = 0;  // of its local header in the archive file
    uint16_t name_length = 0;
    uint32_t compressed_size = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
  };
  // Fills `entry` for entry `index` when it is to be read ahead (it is taken whole).
  using Describe = std::function<bool(int index, Entry& entry)>;

  // `threads` counts the caller's; `budget` bounds the bytes held ahead.
  EntryPrefetch(std::string archive_path, int count, int threads, size_t budget, Describe describe);
  ~EntryPrefetch();
  EntryPrefetch(const EntryPrefetch&) = delete;
  EntryPrefetch& operator=(const EntryPrefetch&) = delete;

  // What was read ahead of one entry: its local header (fixed part, name and extra field, for
  // the caller to check as it would check the file's) and its inflated data.
  struct Taken {
    CZipBuffer local_header;
    CZipBuffer data;
  };

  // Entry `index` when it was read ahead and came out sound. Reading ahead starts once entries
  // are taken one after another, and goes on from the entry after `index`.
  bool Take(int index, Taken& taken);

 private:
  struct Result {
    bool sound = false;
    Taken taken;
  };
  struct Pending {
    int index;
    size_t bytes;
    std::shared_ptr<Result> result;
    WorkQueue::TaskPtr task;
  };
  // What each thread reads and inflates with.
  struct Slot {
    platform::File file;
    std::unique_ptr<WholeInflater> inflater;
  };
  // Entries read ahead by one task.
  using Group = std::vector<std::pair<Entry, std::shared_ptr<Result>>>;
  // Bytes of the archive from `start`, read at once.
  struct Span {
    uint64_t start = 0;
    size_t length = 0;
    CZipBuffer bytes;
    // The `count` bytes at `offset`, or null when the span does not hold them all.
    const uint8_t* At(uint64_t offset, size_t count) const;
  };

  void Refill();
  void Drop();
  void ReadGroup(const Group& group, int slot);
  static Span ReadSpan(const Group& group, platform::File& file);
  static void Read(const Entry& entry, const Span& span, Result& result, Slot& own);

  const std::string archive_path_;
  const int count_;
  const size_t budget_;
  const Describe describe_;
  int last_ = -2;
  int next_ = 0;
  size_t held_ = 0;
  std::deque<Pending> pending_;
  std::vector<Slot> slots_;
  // Last, so that it is gone (its threads ended) before the slots they use.
  WorkQueue queue_;
};

}  // namespace quarnix::zip
