/*
 * Writes extracted files on a fixed set of lane threads while the owner thread keeps handing more
 * over. Add puts a file on the lane its folder is bound to, and blocks while the byte budget or
 * the file count is used up. Each lane pops its files in order and writes them with mutex_
 * released. It then lowers the shared counters, unbinds a folder whose last file is done, and
 * wakes every waiter on written_. Queues, counters and folders_ are guarded by mutex_; handed_ is
 * touched only by the owner, which takes outcomes back in hand-over order through OldestDone and
 * TakeOldest.
 */
#include "zip_engine/extract_writer.h"

#include <algorithm>
#include <utility>

#include "platform/file/file.h"
#include "zip_engine/extract_path.h"

namespace quarnix::zip {
namespace {

// However small the files, what waits for the lanes stays bounded.
constexpr int kMostUnwritten = 4096;

}  // namespace

// A lane count of 0 or less still yields one lane; lanes_ is never resized afterwards, so the Lane
// references the threads hold stay valid.
ExtractWriter::ExtractWriter(int lanes, size_t budget) : budget_(budget), lanes_(std::max(lanes, 1)) {
  for (int lane = 0; lane < static_cast<int>(lanes_.size()); ++lane) {
    threads_.emplace_back(&ExtractWriter::Run, this, lane);
  }
}

ExtractWriter::~ExtractWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  for (Lane& lane : lanes_) lane.ready.notify_one();
  for (std::thread& thread : threads_) thread.join();
}

void ExtractWriter::Add(File file) {
  auto slot = std::make_shared<Slot>();
  const size_t bytes = file.data.size();
  slot->file = std::move(file);
  Lane* chosen = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    written_.wait(lock, [&] {
      // held_ == 0 admits one file of any size: with a 1 MB budget, a 5 MB file waits until
      // nothing is held and then goes alone.
      return held_ == 0 || (held_ + bytes <= budget_ && unwritten_ < kMostUnwritten);
    });
    // A folder still bound keeps its lane, so its files stay in order; the binding ends at the
    // erase in Run, after which the folder may move to another lane.
    auto [folder, first] = folders_.try_emplace(slot->file.folder);
    if (first) {
      // A folder with nothing unwritten may go to any lane: the least loaded one.
      auto least = std::min_element(lanes_.begin(), lanes_.end(),
                                    [](const Lane& a, const Lane& b) { return a.bytes < b.bytes; });
      folder->second.lane = static_cast<int>(least - lanes_.begin());
    }
    ++folder->second.unwritten;
    slot->lane = folder->second.lane;
    chosen = &lanes_[slot->lane];
    chosen->waiting.push_back(slot);
    chosen->bytes += bytes;
    held_ += bytes;
    ++unwritten_;
  }
  // Outside the lock, because only the owner touches handed_.
  handed_.push_back(std::move(slot));
  chosen->ready.notify_one();
}

void ExtractWriter::FinishFolder(const platform::FileIdentity& folder) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return !folders_.contains(folder); });
}

void ExtractWriter::FinishAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return unwritten_ == 0; });
}

bool ExtractWriter::OldestDone() {
  if (handed_.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return handed_.front()->done;
}

ExtractWriter::Written ExtractWriter::TakeOldest() {
  std::shared_ptr<Slot> slot = std::move(handed_.front());
  handed_.pop_front();
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return slot->done; });
  return std::move(slot->written);
}

void ExtractWriter::Run(int lane_number) {
  const platform::ConfinementScope confinement(confinement_);
  Lane& lane = lanes_[lane_number];
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    lane.ready.wait(lock, [&] { return stopping_ || !lane.waiting.empty(); });
    // Everything handed over is written, also when the owner stops waiting for it.
    if (lane.waiting.empty()) return;
    std::shared_ptr<Slot> slot = std::move(lane.waiting.front());
    lane.waiting.pop_front();
    // Written unlocked, so Add and the other lanes go on meanwhile.
    lock.unlock();
    const size_t bytes = slot->file.data.size();
    Write(slot->file, slot->written);
    slot->file.data.Release();
    lock.lock();
    lane.bytes -= bytes;
    held_ -= bytes;
    --unwritten_;
    auto folder = folders_.find(slot->file.folder);
    if (--folder->second.unwritten == 0) folders_.erase(folder);
    slot->done = true;
    written_.notify_all();
  }
}

void ExtractWriter::Write(File& file, Written& written) {
  try {
    platform::File output = CreateExtractedFile(file.path, true);
    output.Write(file.data.data(), file.size);
    output.Close();
    written.complete =
        file.stamp && StampExtractedFile(file.path, file.time, file.attributes) == ExtractStamp::kStamped;
  } catch (...) {
    written.error = std::current_exception();
  }
}

}  // namespace quarnix::zip
