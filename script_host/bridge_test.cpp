// Pages calling an automation component through the bridge: the test component
// QuarnixTest.Widget, registered in a scratch registry and created with Server.CreateObject.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/testing/test_registry.h"
#include "script_host/testing/page_run.h"

namespace quarnix::script_host {
namespace {

using quarnix::testing::TempFolder;
using testing::PageOutput;
using testing::RunPageText;

// Whether the test component's library is mapped into this process.
bool ComponentLoaded() {
  // This file lists each mapping of the process, one per line with the mapped file's path, so a
  // matching line means the library is still mapped.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("QuarnixTestComponent") != std::string::npos) return true;
  }
  return false;
}

class BridgeTest : public ::testing::Test {
 protected:
  // Looks up the registration export in the test component library and calls it. If the export is
  // missing, the result stays E_FAIL and the assertion fails.
  void SetUp() override {
    // On a thread of its own: the registry connection the library keeps for the thread that
    // registers pins the library until that thread ends.
    automation::HRESULT registered = automation::E_FAIL;
    // The thread is joined before the result is checked, so it has ended before any page runs.
    std::thread([&] {
      automation::Library library(QUARNIX_TEST_COMPONENT);
      auto* register_server = reinterpret_cast<automation::DllRegisterServerFunction>(
          library.Symbol(automation::kDllRegisterServerName));
      if (register_server != nullptr) registered = register_server();
    }).join();
    ASSERT_EQ(registered, automation::S_OK);
  }

  // Runs `code` after `var w = Server.CreateObject("QuarnixTest.Widget");`.
  PageOutput RunWithWidget(const std::string& code) {
    // The widget is created on the page's first line, so the case's code starts on that same line,
    // right after the creation statement.
    return RunPageText(folder_, "<% var w = Server.CreateObject('QuarnixTest.Widget');\n" + code + " %>");
  }

  TempFolder folder_;
  // Built after folder_, which it is given, because members are initialized in declaration order.
  quarnix::testing::TestRegistry registry_{folder_};
};

struct Case {
  const char* name;
  const char* code;
  const char* body;
};

TEST_F(BridgeTest, ArgumentsAreConvertedToTheDeclaredTypes) {
  // Each case runs a page of its own with a fresh widget and compares the whole response body.
  // Halves round to the even integer, so 6.5 gives 6 and 7.5 gives 8, and the Size case writes 68.
  // A true boolean becomes the integer -1.
  const Case cases[] = {
      {"text", "w.Title = 'abc'; Response.Write(w.Title);", "abc"},
      {"number to text", "w.Title = 2.5; Response.Write(w.Title + '|'); w.Title = 7; Response.Write(w.Title);", "2.5|7"},
      {"boolean to text", "w.Title = true; Response.Write(w.Title);", "True"},
      {"null to the null string", "w.Title = null; Response.Write(w.TitleIsNull);", "True"},
      {"undefined to the null string", "w.Title = undefined; Response.Write(w.TitleIsNull);", "True"},
      {"empty text is no null string", "w.Title = ''; Response.Write(w.TitleIsNull);", "False"},
      {"member names in any case", "w.title = 'x'; Response.Write(w.TITLE + w.join('a', 'b', 1));", "xab"},
      {"number to a 32-bit integer", "w.Size = 41; Response.Write(w.Size + 1);", "42"},
      {"rounded half to even", "w.Size = 6.5; Response.Write(w.Size); w.Size = 7.5; Response.Write(w.Size);", "68"},
      {"numeric text to an integer", "w.Size = ' 12 '; Response.Write(w.Size);", "12"},
      {"boolean to an integer", "w.Size = true; Response.Write(w.Size);", "-1"},
      {"16-bit parameter", "Response.Write(w.Join('a', 'b', 3));", "ababab"},
      {"16-bit parameter from text", "Response.Write(w.Join(1, true, '2'));", "1True1True"},
      {"variant keeps its type",
       "Response.Write([typeof w.Echo(5), typeof w.Echo('5'), typeof w.Echo(true), w.Echo(null),"
       " typeof w.Echo(undefined), w.Echo(2.5)].join());",
       "number,string,boolean,,undefined,2.5"},
      {"objects pass through", "w.Title = 'me'; Response.Write(w.Echo(w).Title);", "me"},
      {"read-only property", "Response.Write(w.Version);", "1.0"},
  };
  for (const Case& c : cases) {
    const PageOutput output = RunWithWidget(c.code);
    EXPECT_TRUE(output.completed) << c.name << ": " << output.error;
    EXPECT_EQ(output.body, c.body) << c.name;
  }
}

TEST_F(BridgeTest, AutomationErrorsAreThrownIntoThePage) {
  const Case cases[] = {
      {"failed call", "w.Join('a', 'b', -1);", "-2147024809|IWidget.Join: The parameter is incorrect."},
      {"unknown member", "w.Nothing;", "-2147352570|IWidget.Nothing: Unknown name."},
      {"unknown member put", "w.Nothing = 1;", "-2147352570|IWidget.Nothing: Unknown name."},
      {"16-bit overflow", "w.Join('a', 'b', 40000);",
       "-2147352566|IWidget.Join: Out of present range. (argument 3)"},
      {"32-bit overflow", "w.Size = 3e9;", "-2147352566|IWidget.Size: Out of present range. (argument 1)"},
      {"text that is no number", "w.Size = 'ten';", "-2147352571|IWidget.Size: Type mismatch. (argument 1)"},
      {"too few arguments", "w.Join('a');", "-2147352562|IWidget.Join: Invalid number of parameters."},
      {"write to a read-only property", "w.Version = '2';", "-2147352573|IWidget.Version: Member not found."},
      {"index out of range", "w.Items(2).Item(0);",
       "-2147024809|IWidgetItems.Item: The parameter is incorrect."},
      {"no collection", "new Enumerator(w);", "-2146827837|Object is not a collection"},
  };
  for (const Case& c : cases) {
    // The case code is wrapped in try/catch so the page completes either way. "no error" would
    // show a call that did not throw, and a trailing "!" would show a message that differs from
    // the description.
    const PageOutput output = RunWithWidget(
        std::string("try { ") + c.code +
        " Response.Write('no error'); } catch (e) {\n"
        " Response.Write(e.number + '|' + e.description + (e.message == e.description ? '' : '!')); }");
    EXPECT_TRUE(output.completed) << c.name << ": " << output.error;
    EXPECT_EQ(output.body, c.body) << c.name;
  }
  const PageOutput uncaught = RunWithWidget("\nw.Join('a', 'b', -1);");
  // An uncaught automation error stops the page. The error names the page line and the member's
  // message, followed by the code in hexadecimal.
  EXPECT_FALSE(uncaught.completed);
  EXPECT_EQ(uncaught.error, "page.asp:3: IWidget.Join: The parameter is incorrect. (0x80070057)");
}

TEST_F(BridgeTest, CollectionsAreWalkedBothWays) {
  // Items(n) is walked by index from 1 to Count and again with an Enumerator. Past the end, item()
  // is undefined, and moveFirst goes back to item1. Items(-1) gives null, and Items(0) gives an
  // empty collection whose enumerator starts at its end.
  const PageOutput output = RunWithWidget(
      "var items = w.Items(3);\n"
      "for (var i = 1; i <= items.Count; i++) Response.Write(items.Item(i).Name + ',');\n"
      "Response.Write('|');\n"
      "var e = new Enumerator(items);\n"
      "for (; !e.atEnd(); e.moveNext()) Response.Write(e.item().name + ',');\n"
      "Response.Write(e.item() === undefined); e.moveFirst(); Response.Write('|' + e.item().Name);\n"
      "Response.Write('|' + (w.Items(-1) === null) + '|' + new Enumerator(w.Items(0)).atEnd());");
  EXPECT_TRUE(output.completed) << output.error;
  EXPECT_EQ(output.body, "item1,item2,item3,|item1,item2,item3,True|item1|true|true");
}

TEST_F(BridgeTest, NoObjectOutlivesItsPageAndTheLibraryGoesWhenItCan) {
  // Objects held in globals, in a cycle, by an Enumerator, and by a page that fails.
  for (const char* code :
       {"var kept = w.Items(2); var e = new Enumerator(kept); var o = {}; o.self = o; o.w = w;",
        "var x = w.Items(1).Item(1); w.Join('a', 'b', -1);"}) {
    // The page's output is not checked; the test only checks that the library is no longer mapped
    // once the page is over.
    RunWithWidget(code);
    EXPECT_FALSE(ComponentLoaded()) << code;
  }
  // An object the host itself still holds keeps the library loaded past the page.
  automation::ComPtr<automation::IDispatch> held;
  // The host creates its own reference before the page runs, so the page releasing its objects
  // does not unmap the library.
  ASSERT_EQ(automation::CreateObject("QuarnixTest.Widget", held.Put()), automation::S_OK);
  const PageOutput output = RunWithWidget("Response.Write(w.Version);");
  EXPECT_EQ(output.body, "1.0");
  EXPECT_TRUE(ComponentLoaded());
  held.Reset();
  // Once the host's reference is released, freeing unused libraries unmaps the library.
  automation::FreeUnusedLibraries();
  EXPECT_FALSE(ComponentLoaded());
}

}  // namespace
}  // namespace quarnix::script_host
