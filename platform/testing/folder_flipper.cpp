/*
 * Makes a link beside the folder named path plus ".flip", then a thread exchanges the two names
 * with renameat2 until stopped, capped or refused. Stop joins it and swaps back after an odd
 * count.
 */
#include "platform/testing/folder_flipper.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace quarnix::testing {

FolderFlipper::FolderFlipper(std::string path, std::string link_target, int max_swaps)
    : path_(std::move(path)), stage_(path_ + ".flip") {
  ::unlink(stage_.c_str());
  // A leftover stage is removed first, so symlink does not fail on an existing name.
  if (::symlink(link_target.c_str(), stage_.c_str()) != 0) {
    throw std::runtime_error("cannot make the link " + stage_);
  }
  thread_ = std::thread([this, max_swaps] {
    while (!stop_.load() && swaps_.load() < max_swaps) {
      if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, stage_.c_str(), RENAME_EXCHANGE) != 0) {
        break;
      }
      swaps_.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
}

FolderFlipper::~FolderFlipper() { Stop(); }

void FolderFlipper::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  // An odd count left the link in the folder's place.
  if (swaps_.load() % 2 == 1) {
    ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, stage_.c_str(), RENAME_EXCHANGE);
    // Counted, so a second Stop, such as the destructor's, sees an even count and does not swap
    // again.
    swaps_.fetch_add(1);
  }
  ::unlink(stage_.c_str());
}

}  // namespace quarnix::testing
