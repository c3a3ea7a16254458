// Pages that use Server, Request, Response and Enumerator as ASP pages do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/request/object_context.h"
#include "script_host/testing/page_run.h"

namespace quarnix::script_host {
namespace {

using quarnix::testing::TempFolder;
using testing::PageOutput;
using testing::RunPageText;

// One run of a page: its text, the raw query string, the form body (null for a GET), and the body
// expected.
struct Case {
  const char* name;
  const char* page;
  const char* query;
  const char* form;  // null: no form (a GET)
  // The whole response body, compared byte for byte.
  const char* body;
};

// Each case gets its own TempFolder, so no page sees files left by another case.
class IntrinsicObjectsTest : public ::testing::TestWithParam<Case> {
 protected:
  TempFolder folder_;
};

TEST_P(IntrinsicObjectsTest, PageWritesWhatASPWould) {
  const Case& c = GetParam();
  PageRun run;
  run.query = c.query;
  // has_form separates a POST with an empty body from a GET. In FormAndRequestLookInBoth,
  // REQUEST_METHOD then reads POST and CONTENT_LENGTH reads 15, the length of "f=two+words&f=3".
  run.has_form = c.form != nullptr;
  run.form = c.form != nullptr ? c.form : "";
  const PageOutput output = RunPageText(folder_, c.page, run);
  EXPECT_TRUE(output.completed) << output.error;
  EXPECT_EQ(output.body, c.body);
}

// The expected bodies follow how pages write values. true writes as "True", while null and a
// missing argument write nothing. An item with several values reads as those values joined with ",
// ". Request.QueryString on its own gives the raw query, still encoded. Key(2) gives the second
// distinct name in first-seen order, "b" for "a=1&b=...&a=...". A missing item is "undefined"
// through String() yet writes nothing, and its Count is 0. Response.End ends the page even inside
// try, and skips both catch and finally.
const Case kCases[] = {
    {"ResponseWrite", "<% Response.Write('a'); Response.Write(2.5); Response.Write(true);"
                      " Response.Write(null); Response.Write(); Response.write(7) %>|",
     "", nullptr, "a2.5True7|"},
    {"ExpressionBlocks", "x=<%= 6 * 7 %>;<%= 'q' %>", "", nullptr, "x=42;q"},
    {"QueryStringDecodedAndJoined",
     "<%= Request.QueryString('a') %>|<%= Request.QueryString('A').Count %>|"
     "<%= Request.QueryString('a').Item(2) %>|<%= Request.QueryString('b') %>|"
     "<%= Request.QueryString %>|<%= Request.QueryString.Count %>|<%= Request.QueryString.Key(2) %>",
     "a=1&b=x+y%21&a=%E2%82%AC", nullptr, "1, \xE2\x82\xAC|2|\xE2\x82\xAC|x y!|a=1&b=x+y%21&a=%E2%82%AC|2|b"},
    {"MissingItemsAreUndefined",
     "<%= String(Request.QueryString('none')) %>|<%= Request.QueryString('none').Count %>|"
     "<%= Request.Form('none') %>|<%= Request('none') == undefined %>",
     "", nullptr, "undefined|0||False"},
    {"FormAndRequestLookInBoth",
     "<%= Request.Form('f') %>|<%= Request('f') %>|<%= Request('q') %>|"
     "<%= Request.ServerVariables('REQUEST_METHOD') %>|<%= Request.ServerVariables('CONTENT_LENGTH') %>",
     "q=1", "f=two+words&f=3", "two words, 3|two words, 3|1|POST|15"},
    {"ComparingItemsWithText",
     "<% if (Request.QueryString('x') == 'yes') Response.Write('equal'); %>"
     "<%= Request.QueryString('x') + '!' %>",
     "x=yes", nullptr, "equalyes!"},
    {"ServerVariables",
     "<%= Request.ServerVariables('script_name') %>|<%= Request.ServerVariables('QUERY_STRING') %>|"
     "<%= Request.ServerVariables('REQUEST_METHOD') %>|<%= Request.ServerVariables('NO_SUCH') %>|",
     "k=v", nullptr, "/page.asp|k=v|GET||"},
    {"EncodingHelpers",
     "<%= Server.HTMLEncode('<a href=\"x\">&</a>') %>|<%= Server.URLEncode('a b&c/\xC3\xA9.') %>",
     "", nullptr, "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;|a+b%26c%2F%C3%A9%2E"},
    {"EnumeratorOverRequestCollections",
     "<% for (var e = new Enumerator(Request.QueryString); !e.atEnd(); e.moveNext())"
     " Response.Write(e.item() + '=' + Request.QueryString(e.item()) + ';');"
     " e.moveFirst(); Response.Write(e.item()); %>",
     "b=2&a=1&b=3", nullptr, "b=2, 3;a=1;b"},
    {"EmptyEnumerator", "<%= new Enumerator().atEnd() %>|<%= new Enumerator().item() %>", "",
     nullptr, "True|"},
    {"ResponseEndStopsThePage",
     "a<% Response.End(); %>b<% Response.Write('c') %>", "", nullptr, "a"},
    {"ResponseEndInsideTryStillEnds",
     "a<% try { Response.End(); } catch (e) { Response.Write('caught'); }"
     " finally { Response.Write('finally'); } %>b",
     "", nullptr, "a"},
    {"ClearDropsWhatIsBuffered", "gone<% Response.Clear(); %>kept", "", nullptr, "kept"},
    {"ScriptTimeoutCanBeReadAndSet",
     "<%= Server.ScriptTimeout %>|<% Server.ScriptTimeout = 90; %><%= Server.ScriptTimeout %>",
     "", nullptr, "30|90"},
    {"NonUtf8QueryBytesBecomeReplacementCharacters", "<%= Request.QueryString('t') %>",
     "t=caf%E9", nullptr, "caf\xEF\xBF\xBD"},
    {"NonUtf8BytesInCodeBecomeReplacementCharacters", "<%= 'caf\xE9' %>|\xE9", "", nullptr,
     "caf\xEF\xBF\xBD|\xE9"},
    {"CharactersBeyondTheBasicPlane",
     "<% var s = Request.QueryString('s').Item(); %><%= s.length %>|<%= s %>", "s=%F0%9D%84%9E",
     nullptr, "2|\xF0\x9D\x84\x9E"},
};
// Each case's name becomes its test name, so names must be unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Pages, IntrinsicObjectsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PageRunTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// A relative path resolves against the page's folder (site/sub), and a leading "/" resolves
// against the site root. A backslash counts as a separator, and an empty path gives the page's
// folder. A path climbing above the root throws, and the page writes that error's number.
TEST_F(PageRunTest, MapPathStaysInsideTheSite) {
  folder_.WriteFile("site/sub/page.asp",
                    "<%= Server.MapPath('a.txt') %>|<%= Server.MapPath('/b/c.txt') %>|"
                    "<%= Server.MapPath('..\\\\d.txt') %>|<%= Server.MapPath('') %>|"
                    "<% try { Server.MapPath('../../x'); } catch (e) { Response.Write(e.number); } %>");
  PageRun run;
  run.page = folder_.Join("site/sub/page.asp");
  run.root = folder_.Join("site") + "/";
  std::string body;
  // A local sink collects the body bytes and ignores the head, since only the MapPath results are
  // checked.
  struct : ResponseSink {
    std::string* body;
    void BeginBody(const ResponseHead&) override {}
    void WriteBody(std::string_view bytes) override { body->append(bytes); }
  } sink;
  sink.body = &body;
  // RunPage is called directly because the page lives in a subfolder and the root is set by hand.
  const PageResult result = RunPage(run, sink);
  ASSERT_TRUE(result.completed) << result.error;
  const std::string site = folder_.Join("site");
  EXPECT_EQ(body, site + "/sub/a.txt|" + site + "/b/c.txt|" + site + "/d.txt|" + site +
                      "/sub|-2147024809");
}

// While the page runs, PATH_TRANSLATED is the page file. Once RunPage returns, no object context
// is left on this thread.
TEST_F(PageRunTest, ThePageIsTheObjectContextWhileItRuns) {
  const PageOutput output = RunPageText(
      folder_, "<%= Request.ServerVariables('PATH_TRANSLATED') %>");
  EXPECT_EQ(output.body, folder_.Join("site/page.asp"));
  const platform::ObjectContext* context = nullptr;
  EXPECT_EQ(platform::GetObjectContext(&context), automation::CONTEXT_E_NOCONTEXT);
}

TEST_F(PageRunTest, RedirectReplacesTheBufferedBodyAndEndsThePage) {
  // Redirect drops the buffered "gone" and never reaches "never", yet the page still counts as
  // completed.
  const PageOutput output =
      RunPageText(folder_, "gone<% Response.Redirect('/next.asp?a=\"1\"'); %>never");
  EXPECT_TRUE(output.completed);
  EXPECT_EQ(output.head.status, "302 Object moved");
  ASSERT_EQ(output.head.headers.size(), 1u);
  // The single header carries the target unchanged, while the link in the body has its quotes
  // HTML-encoded.
  EXPECT_EQ(output.head.headers[0].second, "/next.asp?a=\"1\"");
  EXPECT_NE(output.body.find("<a HREF=\"/next.asp?a=&quot;1&quot;\">here</a>"), std::string::npos);
  EXPECT_EQ(output.body.find("gone"), std::string::npos);
}

// A line break in any header a page sets would let the page (or a visitor whose text it passes
// on) write headers of its own through the front end: every setter refuses it alike.
TEST_F(PageRunTest, EveryHeaderSetterRefusesLineBreaks) {
  struct Case {
    const char* setter;
    const char* page;
  };
  // Each string holds a real CR LF or LF once the page's script reads it, because the escapes pass
  // through to the JScript source.
  const Case cases[] = {
      {"Redirect", "<% Response.Redirect('/next.asp\\r\\nSet-Cookie: evil=1'); %>"},
      {"Redirect, line feed", "<% Response.Redirect('/next.asp\\nSet-Cookie: evil=1'); %>"},
      {"AddHeader", "<% Response.AddHeader('X-A', 'a\\r\\nSet-Cookie: evil=1'); %>"},
      {"ContentType", "<% Response.ContentType = 'text/html\\r\\nSet-Cookie: evil=1'; %>"},
      {"Status", "<% Response.Status = '200 OK\\r\\nSet-Cookie: evil=1'; %>"},
  };
  // For every setter the page fails with the same message. Neither a header, the content type nor
  // the status carries the injected text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    const PageOutput output = RunPageText(folder_, c.page);
    EXPECT_FALSE(output.completed);
    EXPECT_NE(output.error.find("a header may not hold line breaks or control characters"),
              std::string::npos)
        << output.error;
    for (const auto& [name, value] : output.head.headers) {
      EXPECT_EQ(value.find("evil"), std::string::npos) << name;
    }
    EXPECT_EQ(output.head.content_type.find("evil"), std::string::npos);
    EXPECT_EQ(output.head.status.find("evil"), std::string::npos);
  }
}

TEST_F(PageRunTest, HeadersCannotChangeOnceTheBodyHasBegun) {
  const PageOutput output = RunPageText(
      folder_, "<% Response.ContentType = 'text/plain'; Response.AddHeader('X-A', '1'); %>"
               "body<% Response.Flush(); %>\n<% Response.Redirect('/x'); %>");
  EXPECT_FALSE(output.completed);
  // The head is sent only once, despite the later attempt to change it.
  EXPECT_EQ(output.head_count, 1);
  EXPECT_EQ(output.head.content_type, "text/plain");
  EXPECT_EQ(output.body, "body\n");
  EXPECT_EQ(output.error,
            "page.asp:2: Response.Redirect: The HTTP headers are already written to the client "
            "browser. Any HTTP header modifications must be made before writing page content. "
            "(0x80004005)");
}

TEST_F(PageRunTest, LargeOutputIsStreamedNotHeld) {
  // new Array(n).join gives n-1 characters, so each line is 1000 'x' plus "\n" (1001 bytes), and
  // the last write is 200000 'y'.
  const PageOutput output = RunPageText(
      folder_, "<% var line = new Array(1001).join('x') + '\\n';"
               " for (var i = 0; i < 4000; i++) Response.Write(line);"
               " Response.Write(new Array(200001).join('y')); %>");
  ASSERT_TRUE(output.completed) << output.error;
  EXPECT_EQ(output.body.size(), 4000u * 1001 + 200000);
  // Streaming shows up as more than 100 sink writes, none larger than 64 KiB.
  EXPECT_GT(output.writes, 100);
  EXPECT_LE(output.largest_write, 64u * 1024);
}

TEST_F(PageRunTest, ErrorsNameTheirPageLine) {
  folder_.WriteFile("site/inc/lib.inc", "<%\nfunction Broken() {\n  return missing.x;\n}\n%>");
  struct Case {
    const char* name;
    const char* page;
    const char* error;
  };
  const Case cases[] = {
      {"runtime error", "a\n<% var x = 1;\n  x.y.z = 2; %>",
       "page.asp:3: TypeError: cannot write property 'z' of undefined"},
      {"syntax error", "a\n\n<% var s = 'open; %>", "page.asp:3: SyntaxError: unterminated string"},
      {"end of block inside a string", "<% var s = \"%>\"; %>",
       "page.asp:1: SyntaxError: unterminated string"},
      {"error inside an include",
       "<!-- #include file=\"inc/lib.inc\" -->\n<% Broken(); %>",
       "lib.inc:3: ReferenceError: identifier 'missing' undefined"},
      {"unknown ProgID",
       "\n<% Server.CreateObject('Nobody.Here'); %>",
       "page.asp:2: Server.CreateObject Failed for \"Nobody.Here\": Invalid class string "
       "(\"Nobody.Here\" is not registered; to register its library, run: regsvr32 "},
      {"thrown value", "<%\n\nthrow 'stop here'; %>", "page.asp:3: uncaught exception: stop here"},
  };
  for (const Case& c : cases) {
    const PageOutput output = RunPageText(folder_, c.page);
    EXPECT_FALSE(output.completed) << c.name;
    // The page's own folder is left out; the message may name other paths after it.
    const std::string error =
        output.error.substr(output.error.rfind('/', output.error.find(": ")) + 1);
    // The unknown ProgID message ends with a library path that depends on the machine, so only its
    // start and its tail are compared.
    if (std::string_view(c.error).ends_with("run: regsvr32 ")) {
      EXPECT_EQ(error.substr(0, std::string_view(c.error).size()), c.error) << c.name;
      EXPECT_TRUE(error.ends_with("/DLLs/Nobody.so) (0x800401f3)")) << error;
    } else {
      EXPECT_EQ(error, c.error) << c.name;
    }
  }
}

TEST_F(PageRunTest, ARunawayPageIsStoppedAtItsLimit) {
  PageRun run;
  run.time_limit = std::chrono::milliseconds(300);
  const PageOutput output =
      RunPageText(folder_, "before\n<% var n = 0; while (true) { try { n++; } catch (e) { } } %>after", run);
  EXPECT_FALSE(output.completed);
  EXPECT_EQ(output.body, "before\n");
  // A 300 ms limit is reported as "0.3 seconds".
  EXPECT_EQ(output.error,
            "page.asp:2: Script timed out: the page ran longer than its limit of 0.3 seconds and "
            "was stopped (Server.ScriptTimeout, QUARNIX_SCRIPT_TIMEOUT)");
}

// A page can neither raise nor escape its limits: each attacker below ends with the error
// that names its limit, whatever it catches, and the next page on the same thread (on the same
// kept heap) runs as usual.
TEST_F(PageRunTest, APageCannotRaiseOrEscapeItsLimits) {
  struct Case {
    const char* name;
    const char* page;
    const char* error;  // after "page.asp:LINE: "
  };
  // Raising ScriptTimeout above the ceiling still stops the page at the 2-second ceiling. Both
  // body writes and header values count toward the 1000000-byte output limit. Catching inside each
  // loop changes none of these endings.
  const Case cases[] = {
      {"time limit raised",
       "<% Server.ScriptTimeout = 100000; Response.Write(Server.ScriptTimeout);"
       " for (;;) { try { for (;;) {} } catch (e) { } } %>",
       "Script timed out: the page ran longer than its limit of 2 seconds and was stopped "
       "(the server's ceiling, --max-script-time)"},
      {"memory hog", "<% var a = []; for (;;) { try { a.push('x'.repeat(4096) + a.length); }"
                     " catch (e) { } } %>",
       "Out of memory: the page needs more than its script memory limit of 16 MiB"},
      {"huge output", "<% var s = 'x'.repeat(65536); for (;;) { try { Response.Write(s); }"
                      " catch (e) { } } %>",
       "Response: the page's output passed the server's limit of 1000000 bytes (--max-response)"},
      {"header flood",
       "<% var s = 'x'.repeat(65536);"
       " for (;;) { try { Response.AddHeader('X', s); } catch (e) { } } %>",
       "Response: the page's output passed the server's limit of 1000000 bytes (--max-response)"},
  };
  for (const Case& c : cases) {
    PageRun run;
    run.time_limit = std::chrono::seconds(1);
    run.time_ceiling = std::chrono::seconds(2);
    // 16 << 20 is 16777216 bytes, which the error reports as "16 MiB".
    run.heap_limit = std::size_t{16} << 20;
    run.max_output_bytes = 1000000;
    const PageOutput output = RunPageText(folder_, c.page, run);
    EXPECT_FALSE(output.completed) << c.name;
    // Compares only the text after the ": " that follows the last "page.asp:", so the line number
    // is left out. The whole error is compared when no such ": " is found.
    const std::size_t at = output.error.find(": ", output.error.rfind("page.asp:"));
    EXPECT_EQ(at == std::string::npos ? output.error : output.error.substr(at + 2), c.error)
        << c.name;
    EXPECT_LE(output.body.size(), 1000000u) << c.name;
    // A small page run right after each stopped one checks that the thread and its kept heap still
    // work.
    const PageOutput next = RunPageText(folder_, "<%= [1, 2, 3].join('') %>");
    EXPECT_TRUE(next.completed) << c.name << ": " << next.error;
    EXPECT_EQ(next.body, "123") << c.name;
  }
}

// Once the server stops, a looping page ends at once, and a process whose pages do not end
// (here: one that sleeps on) ends after the grace.
TEST_F(PageRunTest, AStopEndsEveryPageAndTheProcessAfterItsGrace) {
  // EXPECT_EXIT runs the block in a child process. After StopAllPages with a 200 ms grace, a new
  // looping page ends at once with the stopping message. The child's 60-second sleep outlives the
  // grace, so the process ends with code 1 and the second stderr line, and never reaches exit(0).
  EXPECT_EXIT(
      {
        StopAllPages(std::chrono::milliseconds(200));
        const PageOutput output = RunPageText(folder_, "<% for (;;) {} %>");
        std::fprintf(stderr, "%s\n", output.error.c_str());
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "page.asp:1: the server is stopping: the page was ended\n"
      "pages still running 0.2 s after the stop: the process ends now");
}

// A page cannot pile up cookies for its answer: their number and size are refused past what
// browsers keep.
TEST_F(PageRunTest, CookiesAreBoundedInNumberAndSize) {
  struct Case {
    const char* name;
    const char* page;
    const char* error;  // after "page.asp:1: "
  };
  // The 51st cookie is refused. A value of exactly 4096 bytes is refused already. A Path of 2100
  // bytes is refused once 2000 value bytes are set, so both count toward the same per-cookie size.
  const Case cases[] = {
      {"fifty-first cookie",
       "<% for (var i = 0; i < 51; i++) Response.Cookies('c' + i).Item = i; %>",
       "Response.Cookies: a response sets at most 50 cookies of at most 4096 bytes (0x80070057)"},
      {"long value", "<% Response.Cookies('c').Item = 'x'.repeat(4096); %>",
       "Response.Cookies(\"c\").Item: a cookie holds at most 4096 bytes (0x80070057)"},
      {"long attribute", "<% Response.Cookies('c').Item = 'x'.repeat(2000);"
                         " Response.Cookies('c').Path = '/'.repeat(2100); %>",
       "Response.Cookies(\"c\").Path: a cookie holds at most 4096 bytes (0x80070057)"},
  };
  for (const Case& c : cases) {
    const PageOutput output = RunPageText(folder_, c.page);
    EXPECT_FALSE(output.completed) << c.name;
    const std::size_t at = output.error.find(": ", output.error.rfind("page.asp:"));
    EXPECT_EQ(at == std::string::npos ? output.error : output.error.substr(at + 2), c.error)
        << c.name;
  }
  // Exactly 50 cookies of 4000 bytes each are accepted, and setting the existing "c0" again does
  // not count as a 51st.
  const PageOutput fifty = RunPageText(
      folder_, "<% for (var i = 0; i < 50; i++) Response.Cookies('c' + i).Item = 'x'.repeat(4000);"
               " Response.Cookies('c0').Item = 'y'; %>");
  EXPECT_TRUE(fifty.completed) << fifty.error;
}

TEST(ScriptTimeoutSettingTest, ReadsSecondsFromTheEnvironment) {
  struct Case {
    const char* value;  // null: not set
    bool valid;
    double seconds;
  };
  // An unset or empty variable gives the 30-second default. Positive numbers, fractions included,
  // are accepted. Zero, negatives, words, units and "nan" are refused with an error that names the
  // variable.
  const Case cases[] = {{nullptr, true, 30}, {"", true, 30},      {"2", true, 2},
                        {"0.25", true, 0.25}, {"0", false, 0},    {"-1", false, 0},
                        {"ten", false, 0},    {"5s", false, 0},   {"nan", false, 0}};
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      unsetenv("QUARNIX_SCRIPT_TIMEOUT");
    } else {
      setenv("QUARNIX_SCRIPT_TIMEOUT", c.value, 1);
    }
    std::chrono::duration<double> limit{};
    std::string error;
    EXPECT_EQ(ReadScriptTimeout(&limit, &error), c.valid) << (c.value ? c.value : "unset");
    if (c.valid) {
      EXPECT_EQ(limit.count(), c.seconds);
    } else {
      EXPECT_NE(error.find("QUARNIX_SCRIPT_TIMEOUT"), std::string::npos);
    }
  }
  // Clears the variable so later tests in the process see the default.
  unsetenv("QUARNIX_SCRIPT_TIMEOUT");
}

}  // namespace
}  // namespace quarnix::script_host
