#include "platform/file_system/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::platform {
namespace {

TEST(Wildcard, MatchesByWindowsSearchRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const std::string many_a(200, 'a');
  const Case cases[] = {
      {"*.*", "Admin.ini", true},
      {"*.*", "README", true},  // every name, with or without a dot
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "anything.at.all", true},
      {"*.ini", "WebSite.INI", true},  // letters compare without case
      {"*.ini", "WebSite.ini.bak", false},
      {"*.ini", "ini", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"file??.txt", "file1.txt", true},  // "?" may match nothing before the dot
      {"file?", "file", true},           // ... or at the end
      {"data.*", "data", true},
      {"data.*", "database", false},
      {"*a*a*a*a*a*b", many_a.c_str(), false},  // no blow-up on many stars
      {"?", ".", true},
      {"Q*ZIP.so", "QelZIP.so", true},
      {"Q*ZIP.so", "QelZIP.so.1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(Wildcard, TellsPatternsFromPlainNames) {
  EXPECT_TRUE(HasWildcards("*.ini"));
  EXPECT_TRUE(HasWildcards("a?"));
  EXPECT_FALSE(HasWildcards("Admin.ini"));
}

}  // namespace
}  // namespace quarnix::platform
