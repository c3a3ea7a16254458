#include "platform/file_system/wildcard.h"

#include <vector>

#include "platform/text/text.h"

namespace quarnix::platform {
namespace {

// Backtracking with a table of positions already known not to match, so a pattern with many
// "*" costs at most pattern length x name length steps.
class Matcher {
 public:
  Matcher(std::string_view pattern, std::string_view name)
      : pattern_(pattern), name_(name), failed_((pattern.size() + 1) * (name.size() + 1), false) {}

  bool Match(size_t p, size_t n) {
    const size_t slot = p * (name_.size() + 1) + n;
    if (failed_[slot]) return false;
    const bool matched = Step(p, n);
    if (!matched) failed_[slot] = true;
    return matched;
  }

 private:
  // A "." followed only by wildcards may stand for the end of a name that has no dot.
  bool OnlyWildcardsFrom(size_t at) const {
    for (size_t i = at; i < pattern_.size(); ++i) {
      if (pattern_[i] != '*' && pattern_[i] != '?') return false;
    }
    return true;
  }

  bool Step(size_t p, size_t n) {
    if (p == pattern_.size()) return n == name_.size();
    const char c = pattern_[p];
    const bool at_end = n == name_.size();
    if (c == '*') return Match(p + 1, n) || (!at_end && Match(p, n + 1));
    if (c == '?') {
      // The DOS rule: "?" may match nothing at the end of the name or before its dot.
      if ((at_end || name_[n] == '.') && Match(p + 1, n)) return true;
      return !at_end && Match(p + 1, n + 1);
    }
    if (c == '.' && at_end && OnlyWildcardsFrom(p + 1)) return true;
    return !at_end && FoldAscii(c) == FoldAscii(name_[n]) && Match(p + 1, n + 1);
  }

  std::string_view pattern_;
  std::string_view name_;
  std::vector<bool> failed_;
};

}  // namespace

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  return Matcher(pattern, name).Match(0, 0);
}

}  // namespace quarnix::platform
