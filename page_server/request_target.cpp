#include "page_server/request_target.h"

namespace quarnix::page_server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoded segment, or false when it is malformed or could leave its folder.
bool DecodeSegment(std::string_view raw, std::string* segment) {
  segment->clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      if (i + 2 >= raw.size()) return false;
      const int high = HexValue(raw[i + 1]);
      const int low = HexValue(raw[i + 2]);
      if (high < 0 || low < 0) return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    segment->push_back(c);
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
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    if (!DecodeSegment(raw, &segment)) return false;
    if (!segment.empty() && segment != ".") parsed->segments.push_back(segment);
  }
  return true;
}

}  // namespace quarnix::page_server
