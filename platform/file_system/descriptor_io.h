// Whole reads and writes on an open descriptor, retried across interruptions and short counts.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

// Reads from the current position to the end into `content`; `size_hint` presizes the buffer.
// Returns a Windows error code.
int ReadToEnd(int fd, size_t size_hint, std::string* content);

// Writes every byte of `content`. Returns a Windows error code.
int WriteAll(int fd, std::string_view content);

}  // namespace quarnix::platform
