/*
 * Splits the target at its first "?" into a raw query and a path, then walks the path one
 * "/"-separated segment at a time. Each segment is percent-decoded and checked, and one bad
 * segment fails the whole target.
 */
#include "page_server/request_target.h"

#include "platform/http/web_input.h"

namespace quarnix::page_server {
namespace {

// The decoded segment, or false when it is malformed or could leave its folder.
bool DecodeSegment(std::string_view raw, std::string* segment) {
  segment->clear();
  if (!platform::Unescape(raw, platform::WebText::kPathSegment, segment)) return false;
  for (const char c : *segment) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return *segment != "..";
}

}  // namespace

bool ParseRequestTarget(std::string_view target, RequestTarget* parsed) {
  *parsed = RequestTarget();
  const std::size_t question = target.find('?');
  if (question != std::string_view::npos) parsed->query = std::string(target.substr(question + 1));
  std::string_view path = target.substr(0, question);
  if (path.empty() || path[0] != '/') return false;
  parsed->names_folder = path.back() == '/';
  std::string segment;
  while (!path.empty()) {
    path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view raw = path.substr(0, slash);
    // The slash stays at the front of what is left so the next pass strips it: "/a/" yields "a",
    // then an empty segment, which is dropped.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    if (!DecodeSegment(raw, &segment)) return false;
    if (!segment.empty() && segment != ".") parsed->segments.push_back(segment);
  }
  return true;
}

}  // namespace quarnix::page_server
