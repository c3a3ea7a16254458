/*
 * Checks SplitCommandLine against a table of command lines and the argument vectors they must
 * give.
 */
#include "platform/process/command_line.h"

#include <gtest/gtest.h>

namespace quarnix::platform {
namespace {

TEST(CommandLine, SplitsByWindowsQuotingRules) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* name;
    const char* line;
    Args arguments;
  };
  // The rows are C string literals. For example, "a \\\\\"b c\"" is the line a \\"b c", where two
  // backslashes give one and the quote opens a run. An unclosed quote keeps grouping up to the end
  // of the line.
  const Case cases[] = {
      {"plain words", "regsvr32 -s -u /opt/q/DLLs/QelZIP.so",
       {"regsvr32", "-s", "-u", "/opt/q/DLLs/QelZIP.so"}},
      {"blanks and tabs collapse", "  a \t b  ", {"a", "b"}},
      {"quoted program with blank", "\"/opt/my prog/QelSMTP\" -stop", {"/opt/my prog/QelSMTP", "-stop"}},
      {"program backslashes literal", "C:\\dir\\\"x y\" z", {"C:\\dir\\x y", "z"}},
      {"quotes group", "a \"b c\" d", {"a", "b c", "d"}},
      {"quotes inside a word", "a b\"c d\"e", {"a", "bc de"}},
      {"empty quoted argument", "a \"\" b", {"a", "", "b"}},
      {"lone backslashes literal", "a b\\c\\\\d\\", {"a", "b\\c\\\\d\\"}},
      {"one backslash escapes quote", "a \\\"b", {"a", "\"b"}},
      {"two backslashes then quote", "a \\\\\"b c\"", {"a", "\\b c"}},
      {"three backslashes then quote", "a \\\\\\\"b", {"a", "\\\"b"}},
      {"doubled quote inside quotes", "a \"b\"\"c\"", {"a", "b\"c"}},
      {"unclosed quote runs to end", "a \"b c", {"a", "b c"}},
      {"script host", "WScript.exe \"/opt/q/Scripts/vdirdel.vbs\"",
       {"WScript.exe", "/opt/q/Scripts/vdirdel.vbs"}},
      {"empty", "", {}},
      {"only blanks", " \t ", {}},
  };
  // The row name is streamed with each failure so that a failing row can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.name;
}

}  // namespace
}  // namespace quarnix::platform
