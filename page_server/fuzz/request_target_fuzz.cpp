// libFuzzer target: arbitrary bytes parsed as a request target. Beyond the sanitizers' findings
// it stops when an accepted target yields a segment that could name something outside its
// folder ("", ".", "..", a "/", a backslash or a control byte), when the query is not the text
// after the first "?", or when the segments, percent-encoded again, do not parse back to
// themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "page_server/request_target.h"

namespace {

using quarnix::page_server::ParseRequestTarget;
using quarnix::page_server::RequestTarget;

bool IsSafeSegment(const std::string& segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  for (const char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// Every byte but letters and digits as %XX, so nothing in the result is read as syntax.
std::string Encode(const RequestTarget& parsed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string target;
  for (const std::string& segment : parsed.segments) {
    target += '/';
    for (const char c : segment) {
      const auto byte = static_cast<unsigned char>(c);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        target += c;
      } else {
        target += {'%', kHex[byte >> 4], kHex[byte & 15]};
      }
    }
  }
  if (parsed.names_folder || target.empty()) target += '/';
  return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  RequestTarget parsed;
  if (!ParseRequestTarget(target, &parsed)) return 0;
  for (const std::string& segment : parsed.segments) {
    if (!IsSafeSegment(segment)) std::abort();
  }
  const std::size_t question = target.find('?');
  if (parsed.query != (question == std::string_view::npos ? "" : target.substr(question + 1))) {
    std::abort();
  }
  RequestTarget again;
  if (!ParseRequestTarget(Encode(parsed), &again) || again.segments != parsed.segments ||
      again.names_folder != (parsed.names_folder || parsed.segments.empty())) {
    std::abort();
  }
  return 0;
}
