#include "zip_engine/entry_prefetch.h"

#include <utility>

#include "zip_engine/little_endian.h"

namespace quarnix::zip {
namespace {

constexpr size_t kLocalFixedSize = 30;
constexpr uint32_t kLocalSignature = 0x04034b50;
// Enough to keep the other threads busy with small entries, few enough to drop cheaply.
constexpr size_t kMostAhead = 256;
// Small entries go to the other threads in groups: one hand-over per entry would cost more
// than inflating it.
constexpr size_t kGroupEntries = 32;
constexpr size_t kGroupBytes = 1 << 20;

}  // namespace

EntryPrefetch::EntryPrefetch(std::string archive_path, int count, int threads, size_t budget,
                             Describe describe)
    : archive_path_(std::move(archive_path)),
      count_(count),
      budget_(budget),
      describe_(std::move(describe)),
      slots_(threads),
      queue_(threads) {}

EntryPrefetch::~EntryPrefetch() = default;

bool EntryPrefetch::Take(int index, uint64_t data_start, CZipBuffer& data) {
  const bool follows = index == last_ + 1 || (index > last_ && index < next_);
  last_ = index;
  if (!follows) {
    // Entries taken here and there: nothing is read ahead until they follow one another.
    Drop();
    next_ = index + 1;
    return false;
  }
  while (!pending_.empty() && pending_.front().index < index) {
    held_ -= pending_.front().bytes;
    pending_.pop_front();
  }
  if (next_ <= index) next_ = index + 1;
  if (pending_.empty() || pending_.front().index != index) {
    Refill();
    return false;
  }
  Pending taken = std::move(pending_.front());
  pending_.pop_front();
  held_ -= taken.bytes;
  Refill();
  queue_.Wait(taken.task);  // runs it here when no other thread has started it
  if (!taken.result->sound || taken.result->data_start != data_start) return false;
  data = std::move(taken.result->data);
  return true;
}

void EntryPrefetch::Refill() {
  while (next_ < count_ && pending_.size() < kMostAhead) {
    std::vector<std::pair<Entry, std::shared_ptr<Result>>> group;
    size_t group_bytes = 0;
    while (next_ < count_ && pending_.size() < kMostAhead && group.size() < kGroupEntries &&
           group_bytes < kGroupBytes) {
      Entry entry;
      if (!describe_(next_, entry)) {
        ++next_;
        continue;
      }
      const size_t bytes = size_t{entry.size} + entry.compressed_size;
      if (!pending_.empty() && held_ + bytes > budget_) break;
      group.emplace_back(entry, std::make_shared<Result>());
      pending_.push_back({next_, bytes, group.back().second, nullptr});
      held_ += bytes;
      group_bytes += bytes;
      ++next_;
    }
    if (group.empty()) return;
    const size_t size = group.size();
    auto task = queue_.Submit(
        [this, group = std::move(group)](int slot) {
          for (const auto& [entry, result] : group) Read(entry, *result, slot);
        },
        WorkQueue::Urgency::kAhead);
    for (size_t i = pending_.size() - size; i < pending_.size(); ++i) pending_[i].task = task;
    if (held_ >= budget_) return;
  }
}

void EntryPrefetch::Drop() {
  // Tasks already queued still run; their results are simply not used.
  pending_.clear();
  held_ = 0;
}

void EntryPrefetch::Read(const Entry& entry, Result& result, int slot) {
  // Whatever goes wrong here is the caller's to find again, and report, at the entry's turn.
  try {
    Slot& own = slots_[slot];
    if (!own.file.IsOpen()) own.file.Open(archive_path_, platform::FileMode::kRead);
    if (!own.inflater) own.inflater = std::make_unique<WholeInflater>();
    uint8_t fixed[kLocalFixedSize];
    own.file.Seek(static_cast<int64_t>(entry.local_offset), platform::SeekFrom::kBegin);
    if (own.file.Read(fixed, sizeof(fixed)) != sizeof(fixed) || ReadLe32(fixed) != kLocalSignature) {
      return;
    }
    const uint64_t data_start = entry.local_offset + sizeof(fixed) + ReadLe16(fixed + 26) + ReadLe16(fixed + 28);
    CZipBuffer compressed(entry.compressed_size);
    own.file.Seek(static_cast<int64_t>(data_start), platform::SeekFrom::kBegin);
    if (own.file.Read(compressed.data(), compressed.size()) != compressed.size()) return;
    result.data.Allocate(entry.size);
    if (!own.inflater->Inflate(compressed.data(), compressed.size(), result.data.data(), entry.size) ||
        Crc32(0, result.data.data(), entry.size) != entry.crc) {
      result.data.Release();
      return;
    }
    result.data_start = data_start;
    result.sound = true;
  } catch (...) {
    result.data.Release();
  }
}

}  // namespace quarnix::zip
