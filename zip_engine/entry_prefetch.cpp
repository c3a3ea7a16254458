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

bool EntryPrefetch::Take(int index, Taken& taken) {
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
  Pending next = std::move(pending_.front());
  pending_.pop_front();
  held_ -= next.bytes;
  Refill();
  queue_.Wait(next.task);  // runs it here when no other thread has started it
  if (!next.result->sound) return false;
  taken = std::move(next.result->taken);
  return true;
}

void EntryPrefetch::Refill() {
  // Topped up in whole groups, not one entry as each is taken.
  if (pending_.size() > kMostAhead - kGroupEntries) return;
  while (next_ < count_ && pending_.size() < kMostAhead) {
    Group group;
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
        [this, group = std::move(group)](int slot) { ReadGroup(group, slot); },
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

const uint8_t* EntryPrefetch::Span::At(uint64_t offset, size_t count) const {
  if (offset < start || offset - start > length || length - (offset - start) < count) return nullptr;
  return bytes.data() + (offset - start);
}

void EntryPrefetch::ReadGroup(const Group& group, int slot) {
  // Whatever goes wrong here is the caller's to find again, and report, at the entry's turn.
  Slot& own = slots_[slot];
  Span span;
  try {
    if (!own.file.IsOpen()) own.file.Open(archive_path_, platform::FileMode::kRead);
    if (!own.inflater) own.inflater = std::make_unique<WholeInflater>();
    span = ReadSpan(group, own.file);
  } catch (...) {
    if (!own.file.IsOpen() || !own.inflater) return;
    // Each entry is then read on its own.
  }
  for (const auto& [entry, result] : group) {
    try {
      Read(entry, span, *result, own);
    } catch (...) {
      result->taken.data.Release();
    }
  }
}

EntryPrefetch::Span EntryPrefetch::ReadSpan(const Group& group, platform::File& file) {
  // Entries that lie one after another in the file come with one read; room is left for
  // local extra fields, which may be longer than the central ones.
  constexpr uint64_t kExtraRoom = 256;
  Span span;
  uint64_t needed = 0;
  uint64_t previous = 0;
  for (const auto& [entry, result] : group) {
    if (needed != 0 && entry.local_offset <= previous) return span;
    previous = entry.local_offset;
    needed += kLocalFixedSize + entry.name_length + kExtraRoom + entry.compressed_size;
  }
  const Entry& first = group.front().first;
  const Entry& last = group.back().first;
  const uint64_t end = last.local_offset + kLocalFixedSize + last.name_length + kExtraRoom + last.compressed_size;
  if (end - first.local_offset > 2 * needed) return span;
  span.bytes.Allocate(end - first.local_offset);
  file.Seek(static_cast<int64_t>(first.local_offset), platform::SeekFrom::kBegin);
  span.length = file.Read(span.bytes.data(), span.bytes.size());
  span.start = first.local_offset;
  return span;
}

void EntryPrefetch::Read(const Entry& entry, const Span& span, Result& result, Slot& own) {
  uint8_t alone_fixed[kLocalFixedSize];
  const uint8_t* fixed = span.At(entry.local_offset, kLocalFixedSize);
  if (fixed == nullptr) {
    own.file.Seek(static_cast<int64_t>(entry.local_offset), platform::SeekFrom::kBegin);
    if (own.file.Read(alone_fixed, sizeof(alone_fixed)) != sizeof(alone_fixed)) return;
    fixed = alone_fixed;
  }
  if (ReadLe32(fixed) != kLocalSignature) return;
  const size_t header_length = kLocalFixedSize + ReadLe16(fixed + 26) + ReadLe16(fixed + 28);
  CZipBuffer& header = result.taken.local_header;
  if (const uint8_t* in_span = span.At(entry.local_offset, header_length)) {
    header.Assign(in_span, header_length);
  } else {
    header.Allocate(header_length);
    own.file.Seek(static_cast<int64_t>(entry.local_offset), platform::SeekFrom::kBegin);
    if (own.file.Read(header.data(), header.size()) != header.size()) return;
  }
  const uint64_t data_start = entry.local_offset + header_length;
  CZipBuffer alone;
  const uint8_t* compressed = span.At(data_start, entry.compressed_size);
  if (compressed == nullptr) {
    alone.Allocate(entry.compressed_size);
    own.file.Seek(static_cast<int64_t>(data_start), platform::SeekFrom::kBegin);
    if (own.file.Read(alone.data(), alone.size()) != alone.size()) return;
    compressed = alone.data();
  }
  CZipBuffer& data = result.taken.data;
  data.Allocate(entry.size);
  if (!own.inflater->Inflate(compressed, entry.compressed_size, data.data(), entry.size) ||
      Crc32(0, data.data(), entry.size) != entry.crc) {
    data.Release();
    return;
  }
  result.sound = true;
}

}  // namespace quarnix::zip
