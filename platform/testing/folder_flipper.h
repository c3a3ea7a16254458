// Swaps a folder for a symbolic link and back, over and over, on a thread of its own: the
// customer who replaces a folder of its own by a link to another site's folder between a check
// and a use. Bounded in count; it stops at the count or when the flipper goes. A short pause
// after each swap spreads the swaps over the operations a test runs meanwhile.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace quarnix::testing {

class FolderFlipper {
 public:
  // `path` is an existing folder; the link that takes its place now and then leads to
  // `link_target` (as written into the link). At most `max_swaps` swaps.
  FolderFlipper(std::string path, std::string link_target, int max_swaps = 200000);
  ~FolderFlipper();
  FolderFlipper(const FolderFlipper&) = delete;
  FolderFlipper& operator=(const FolderFlipper&) = delete;

  // Stops the swaps and leaves the folder (not the link) at `path`.
  void Stop();
  // How many swaps were made: a test that saw none proved nothing.
  int swaps() const { return swaps_.load(); }

 private:
  std::string path_;
  std::string stage_;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

}  // namespace quarnix::testing
