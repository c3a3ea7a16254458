/*
 * Read and write loops that carry a call across short counts and EINTR interruptions. Any other
 * errno becomes a Windows error code through LastErrorCode.
 */
#include "platform/file_system/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/errors/error_codes.h"
#include "platform/errors/error_text.h"

namespace quarnix::platform {

int ReadToEnd(int fd, size_t size_hint, std::string* content) {
  content->resize(size_hint);
  size_t used = 0;
  // The hint may be stale: the file may have grown since, so read on to the end.
  for (;;) {
    // The buffer grows by 4096 bytes only when it is full, so a hint of 0 or a file that outgrew
    // its hint still gets room for the next read.
    if (used == content->size()) content->resize(content->size() + 4096);
    const ssize_t got = ::read(fd, content->data() + used, content->size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      content->clear();
      return LastErrorCode();
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  content->resize(used);
  return kErrorSuccess;
}

int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastErrorCode();
    }
    // A short write leaves the rest of the view for the next pass.
    content.remove_prefix(static_cast<size_t>(written));
  }
  return kErrorSuccess;
}

}  // namespace quarnix::platform
