/*
 * Tests the page compiler through a fixture that writes site/page.asp and compiles it with site/
 * as the root, so each call replaces the page and resets page_. WhereIs finds the first program
 * line holding a given text and maps it back through Where, keeping only what follows the last
 * "/", so expected places read like "page.asp:2". The cases cover line mapping of text and code,
 * byte-exact blocks, nested and virtual includes, plain comments, the language directive, refused
 * pages, and the bound on repeated includes.
 */
#include "script_host/page_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"

namespace quarnix::script_host {
namespace {

using quarnix::testing::TempFolder;

class PageCompilerTest : public ::testing::Test {
 protected:
  // Compiles site/page.asp with `text`, the site's root being site/.
  bool Compile(const std::string& text, std::string* error) {
    folder_.WriteFile("site/page.asp", text);
    return CompilePage(folder_.Join("site/page.asp"), folder_.Join("site"), &page_, error);
  }

  // The source of each program line that holds `needle`, as "file:line".
  std::string WhereIs(const std::string& needle) const {
    int line = 1;
    std::size_t start = 0;
    // `<=` lets the text after a final break be searched as the last line. When find returns npos,
    // substr takes the rest of the program. Numbering from 1 matches Where.
    while (start <= page_.program.size()) {
      const std::size_t end = page_.program.find('\n', start);
      const std::string text = page_.program.substr(start, end - start);
      if (text.find(needle) != std::string::npos) {
        const std::string where = page_.Where(line);
        return where.substr(where.rfind('/') + 1);
      }
      if (end == std::string::npos) break;
      start = end + 1;
      ++line;
    }
    return "<not found>";
  }

  TempFolder folder_;
  CompiledPage page_;
};

TEST_F(PageCompilerTest, TextAndCodeInterleaveAndKeepTheirLines) {
  std::string error;
  ASSERT_TRUE(Compile("<p>\n<% var a = 1;\n   var b = 2; %>\nsum <%= a +\n total %> done\n"
                      "<% if (a) %>yes<% else %>no",
                      &error))
      << error;
  EXPECT_EQ(page_.blocks, (std::vector<std::string>{"<p>\n", "\nsum ", " done\n", "yes", "no"}));
  EXPECT_EQ(WhereIs("var a"), "page.asp:2");
  EXPECT_EQ(WhereIs("var b"), "page.asp:3");
  EXPECT_EQ(WhereIs("Response.Write("), "page.asp:4");
  EXPECT_EQ(WhereIs("total"), "page.asp:5");
  EXPECT_EQ(WhereIs("if (a)"), "page.asp:6");
  EXPECT_NE(page_.program.find("Response.WriteBlock(4)"), std::string::npos);
}

TEST_F(PageCompilerTest, TextIsKeptByteForByte) {
  std::string error;
  // High bytes and "\r\n" must come back unchanged in the block.
  const std::string text = "caf\xE9 \xFF\xFE <b>\r\n";
  ASSERT_TRUE(Compile(text + "<% x(); %>", &error)) << error;
  ASSERT_EQ(page_.blocks.size(), 1u);
  EXPECT_EQ(page_.blocks[0], text);
}

TEST_F(PageCompilerTest, IncludesAreReadInPlaceWithTheirOwnLines) {
  // a.inc names b.inc relative to its own folder, inc/, not the page's.
  folder_.WriteFile("site/inc/a.inc", "A1\n<% fromA(); %>\n<!--#include file=\"b.inc\"-->");
  folder_.WriteFile("site/inc/b.inc", "\n\n<% fromB(); %>");
  folder_.WriteFile("site/top.inc", "<% fromTop(); %>");
  std::string error;
  ASSERT_TRUE(Compile("<% first(); %>\n<!-- #include file=\"inc/a.inc\" -->\n"
                      "<!-- #INCLUDE Virtual = '/top.inc' --><% last(); %>\n",
                      &error))
      << error;
  EXPECT_EQ(WhereIs("first()"), "page.asp:1");
  EXPECT_EQ(WhereIs("fromA()"), "a.inc:2");
  EXPECT_EQ(WhereIs("fromB()"), "b.inc:3");
  EXPECT_EQ(WhereIs("fromTop()"), "top.inc:1");
  EXPECT_EQ(WhereIs("last()"), "page.asp:3");
  // blocks[0] is the break after first()'s block; blocks[1] comes from a.inc, read in place.
  EXPECT_EQ(page_.blocks[0], "\n");
  EXPECT_EQ(page_.blocks[1], "A1\n");
}

TEST_F(PageCompilerTest, AnOrdinaryCommentStaysText) {
  std::string error;
  // "#include nothing" has neither file nor virtual, so both comments stay one block.
  ASSERT_TRUE(Compile("<!-- note --><!-- #include nothing -->", &error)) << error;
  EXPECT_EQ(page_.blocks, (std::vector<std::string>{"<!-- note --><!-- #include nothing -->"}));
}

TEST_F(PageCompilerTest, TheLanguageDirective) {
  struct Case {
    const char* directive;
    const char* error;  // "" when the page compiles
  };
  const Case cases[] = {
      {"<%@ Language=\"JScript\" %>", ""},
      {"<%@language=jscript%>", ""},
      {"<%@  LANGUAGE = 'JavaScript'  CODEPAGE=65001 %>", ""},
      {"<%@ CodePage=65001 %>", ""},
      {"<%@ Language=\"VBScript\" %>",
       "page.asp:1: VBScript pages are not supported; write the page in JScript"},
      {"<%@ language = vbscript %>",
       "page.asp:1: VBScript pages are not supported; write the page in JScript"},
      {"<%@ Language=\"PerlScript\" %>",
       "page.asp:1: the script language \"PerlScript\" is not supported; write the page in JScript"},
      {"<% a(); %>\n<%@ Language=\"JScript\" %>",
       "page.asp:2: the @ directive must be the first script block of the page"},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool compiled = Compile(std::string(c.directive) + "\n<% go(); %>", &error);
    EXPECT_EQ(compiled, *c.error == '\0') << c.directive;
    if (!compiled) {
      EXPECT_EQ(error.substr(error.rfind('/') + 1), c.error) << c.directive;
    }
  }
}

TEST_F(PageCompilerTest, BrokenPagesAreRefusedWithFileAndLine) {
  folder_.WriteFile("site/self.inc", "x\n<!-- #include file=\"self.inc\" -->");
  folder_.WriteFile("site/loop1.inc", "<!-- #include file=\"loop2.inc\" -->");
  folder_.WriteFile("site/loop2.inc", "\n<!-- #include file=\"loop1.inc\" -->");
  folder_.WriteFile("secret.txt", "not the site's");
  folder_.WriteFile("other/secret.txt", "another site's");
  // Links the site's customer planted in its own folder.
  std::filesystem::create_symlink("../secret.txt", folder_.Join("site/secret_link.inc"));
  std::filesystem::create_directory_symlink("../other", folder_.Join("site/other_link"));
  std::filesystem::create_symlink(folder_.Join("site/self.inc"), folder_.Join("site/absolute.inc"));
  struct Case {
    const char* name;
    const char* page;
    const char* error;  // after the last "/"
  };
  // Errors about a path outside the root end with the root path, whose last part is "site".
  const Case cases[] = {
      {"unterminated block", "a\nb <% var x = 1;\n\n", "page.asp:2: unterminated script block: \"<%\" without \"%>\""},
      {"missing include", "\n<!-- #include file=\"none.inc\" -->",
       "none.inc cannot be read: The system cannot find the file specified."},
      {"include of itself", "<!-- #include file=\"self.inc\" -->", "self.inc includes itself"},
      {"include through another", "<!-- #include file=\"loop1.inc\" -->",
       "loop1.inc includes itself"},
      {"include outside the root", "<!-- #include file=\"../secret.txt\" -->",
       "site"},
      {"virtual include outside the root", "<!-- #include virtual=\"/../secret.txt\" -->",
       "site"},
      {"include through a file link out", "<!-- #include file=\"secret_link.inc\" -->",
       "secret_link.inc cannot be read: Access is denied."},
      {"include through a folder link out", "<!-- #include file=\"other_link/secret.txt\" -->",
       "secret.txt cannot be read: Access is denied."},
      {"virtual include through a folder link out",
       "<!-- #include virtual=\"/other_link/secret.txt\" -->",
       "secret.txt cannot be read: Access is denied."},
      {"include through an absolute link", "<!-- #include file=\"absolute.inc\" -->",
       "absolute.inc cannot be read: Access is denied."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Compile(c.page, &error)) << c.name;
    EXPECT_EQ(error.substr(error.rfind('/') + 1), c.error) << c.name << ": " << error;
  }
  std::string error;
  Compile("\n<!-- #include file=\"none.inc\" -->", &error);
  EXPECT_EQ(error.substr(0, error.find(':', error.find("page.asp"))), folder_.Join("site/page.asp"));
  EXPECT_NE(error.find("page.asp:2: the include file "), std::string::npos) << error;
  Compile("<!-- #include file=\"loop1.inc\" -->", &error);
  EXPECT_NE(error.find("loop2.inc:2: the include file "), std::string::npos) << error;
  Compile("<!-- #include file=\"../secret.txt\" -->", &error);
  EXPECT_NE(error.find("lies outside the site's root folder"), std::string::npos) << error;
}

// Files that each include the next one twice would make the page grow with 2 to the power of
// their depth; the count of includes read for one page stops it. 1,000 includes of one file
// still compile.
TEST_F(PageCompilerTest, RepeatedIncludesAreBounded) {
  for (int level = 0; level < 12; ++level) {
    const std::string next =
        "<!-- #include file=\"level" + std::to_string(level + 1) + ".inc\" -->";
    folder_.WriteFile("site/level" + std::to_string(level) + ".inc", next + next);
  }
  folder_.WriteFile("site/level12.inc", "<% leaf(); %>");
  folder_.WriteFile("site/leaf.inc", "<% leaf(); %>");
  std::string error;
  EXPECT_FALSE(Compile("<!-- #include file=\"level0.inc\" -->", &error));
  EXPECT_NE(error.find(".inc:1: the page reads more than 1000 include files at "),
            std::string::npos) << error;

  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += "<!-- #include file=\"leaf.inc\" -->";
  EXPECT_TRUE(Compile(thousand, &error)) << error;
  EXPECT_FALSE(Compile(thousand + "<!-- #include file=\"leaf.inc\" -->", &error));
  EXPECT_NE(error.find("page.asp:1: the page reads more than 1000 include files at "),
            std::string::npos) << error;
}

}  // namespace
}  // namespace quarnix::script_host
