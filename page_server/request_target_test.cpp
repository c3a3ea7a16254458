// Targets that could leave a site's folder never get past parsing.
#include "page_server/request_target.h"

#include <gtest/gtest.h>

namespace quarnix::page_server {
namespace {

// One row of the table: a target, whether ParseRequestTarget accepts it, and for accepted rows the
// expected segments and raw query.
struct Case {
  const char* name;
  std::string_view target;
  bool accepted;
  const char* segments;  // joined by "|"
  const char* query;
};

class RequestTargetTest : public ::testing::TestWithParam<Case> {};

// Segments and query are compared only for accepted targets, since a refused parse promises
// nothing about what `parsed` holds.
TEST_P(RequestTargetTest, ParsesOrRefuses) {
  const Case& c = GetParam();
  RequestTarget parsed;
  ASSERT_EQ(ParseRequestTarget(c.target, &parsed), c.accepted);
  if (!c.accepted) return;
  std::string joined;
  // Joining with "|" turns the segment list into one comparable string; an empty list gives "",
  // which is what the Root row expects.
  for (const std::string& segment : parsed.segments) joined += (joined.empty() ? "" : "|") + segment;
  EXPECT_EQ(joined, c.segments);
  EXPECT_EQ(parsed.query, c.query);
}

using namespace std::string_view_literals;

// The lambda names each test after its row. The "sv" literal in RawNul keeps the embedded NUL,
// which a plain char pointer would cut off at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Targets, RequestTargetTest,
    ::testing::Values(
        Case{"Root", "/", true, "", ""},
        Case{"PageWithQuery", "/shop/list.asp?a=1&b=%2e", true, "shop|list.asp", "a=1&b=%2e"},
        Case{"EncodedName", "/a%20b/%C3%A9.htm", true, "a b|\xC3\xA9.htm", ""},
        Case{"PlusIsNoBlankInAPath", "/a+b.htm?x=a+b", true, "a+b.htm", "x=a+b"},
        Case{"DotAndEmptySegmentsDropped", "/./a//b/.", true, "a|b", ""},
        Case{"DotDot", "/a/../b", false, "", ""},
        Case{"TrailingDotDot", "/a/..", false, "", ""},
        Case{"EncodedDotDot", "/a/%2e%2e/b", false, "", ""},
        Case{"MixedEncodedDotDot", "/%2E./etc/passwd", false, "", ""},
        Case{"EncodedSlash", "/a%2f..%2fb", false, "", ""},
        Case{"Backslash", "/a\\..\\b", false, "", ""},
        Case{"EncodedBackslash", "/a%5c..%5cb", false, "", ""},
        Case{"EncodedNul", "/a.htm%00.asp", false, "", ""},
        Case{"RawNul", "/a\0b"sv, false, "", ""},
        Case{"ControlByte", "/a%0d%0aSet-Cookie:x", false, "", ""},
        Case{"BadPercent", "/a%zz", false, "", ""},
        Case{"TruncatedPercent", "/a%4", false, "", ""},
        Case{"NotAPath", "http://example/a", false, "", ""},
        Case{"Empty", "", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarnix::page_server
