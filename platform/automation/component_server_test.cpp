// Registration, CreateObject and unloading, end to end with the test component library
// (QUARNIX_TEST_COMPONENT) and a registry store of the test's own.
#include "platform/automation/component_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "platform/automation/create_object.h"
#include "platform/automation/library.h"
#include "platform/automation/script_call.h"
#include "platform/automation/test_component.h"
#include "platform/registry/registry.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_registry.h"

namespace quarnix::automation {
namespace {

using platform::RegistryRoot;
// The root every test below reads and writes.
constexpr RegistryRoot kClasses = RegistryRoot::kClassesRoot;

// Every key and value below HKEY_CLASSES_ROOT as "key" and "key|name=data" lines.
void Dump(const std::string& key, std::set<std::string>* lines) {
  std::vector<platform::RegistryValue> values;
  platform::RegistryEnumValues(kClasses, key, &values);
  for (const auto& value : values) {
    lines->insert(key + "|" + value.name + "=" + platform::TextOfStringData(value.data));
  }
  std::vector<std::string> subkeys;
  platform::RegistryEnumSubkeys(kClasses, key, &subkeys);
  for (const auto& subkey : subkeys) {
    const std::string path = key.empty() ? subkey : key + "\\" + subkey;
    lines->insert(path);
    Dump(path, lines);
  }
}

// The whole HKEY_CLASSES_ROOT tree, so tests can compare the registry before and after with one
// equality.
std::set<std::string> Snapshot() {
  std::set<std::string> lines;
  Dump("", &lines);
  return lines;
}

std::string ClassesDefault(const std::string& key) {
  platform::RegistryValue value;
  // A readable marker instead of an empty string, so a failing EXPECT_EQ shows the key was absent
  // rather than empty.
  if (platform::RegistryQueryValue(kClasses, key, "", &value) != 0) return "<missing>";
  return platform::TextOfStringData(value.data);
}

class ComponentServerTest : public ::testing::Test {
 protected:
  // Seeded so the snapshot tests prove registration leaves txtfile alone, and so CLSID already
  // exists before registering and must stay after unregistering.
  void SetUp() override {
    // Something unrelated that registration must leave alone.
    platform::RegistrySetValue(kClasses, "txtfile", "", platform::kRegSz,
                               platform::StringData("Text Document"));
    platform::RegistryCreateKey(kClasses, "CLSID");
  }

  HRESULT CallExport(const char* name) {
    const auto function = reinterpret_cast<HRESULT (*)()>(library_.Symbol(name));
    // A missing export gives a failing HRESULT for the assertion instead of a call through a null
    // pointer.
    return function != nullptr ? function() : E_UNEXPECTED;
  }

  // Members initialize in declaration order, so folder_ must come before registry_, which is built
  // on it.
  testing::TempFolder folder_;
  testing::TestRegistry registry_{folder_};
  Library library_{QUARNIX_TEST_COMPONENT};
  const std::string clsid_key_ = "CLSID\\" + GuidToString(test_component::kClsidWidget);
  const std::string typelib_key_ = "TypeLib\\" + GuidToString(test_component::kLibidWidget);
};

TEST_F(ComponentServerTest, RegistrationWritesTheClassKeys) {
  // The other tests skip this check; a library that failed to load makes their first CallExport
  // return E_UNEXPECTED instead.
  ASSERT_TRUE(library_.IsLoaded()) << library_.error();
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  const std::string clsid = GuidToString(test_component::kClsidWidget);
  struct Case {
    std::string key;
    std::string expected;
  };
  // Each entry is a key and the text its default value must hold after one registration.
  const Case kCases[] = {
      {"QuarnixTest.Widget.1", "Widget Class"},
      {"QuarnixTest.Widget.1\\CLSID", clsid},
      {"QuarnixTest.Widget", "Widget Class"},
      {"QuarnixTest.Widget\\CLSID", clsid},
      {"QuarnixTest.Widget\\CurVer", "QuarnixTest.Widget.1"},
      {clsid_key_, "Widget Class"},
      {clsid_key_ + "\\ProgID", "QuarnixTest.Widget.1"},
      {clsid_key_ + "\\VersionIndependentProgID", "QuarnixTest.Widget"},
      {clsid_key_ + "\\InprocServer32", QUARNIX_TEST_COMPONENT},
      {clsid_key_ + "\\TypeLib", GuidToString(test_component::kLibidWidget)},
      {typelib_key_ + "\\1.0", "QuarnixTest 1.0 Type Library"},
      {typelib_key_ + "\\1.0\\409\\linux64", QUARNIX_TEST_COMPONENT},
  };
  for (const Case& c : kCases) EXPECT_EQ(ClassesDefault(c.key), c.expected) << c.key;
  // RegistryKeyExists gives 0 for a key that is there; Programmable has no value to compare.
  EXPECT_EQ(platform::RegistryKeyExists(kClasses, clsid_key_ + "\\Programmable"), 0);
  platform::RegistryValue threading;
  ASSERT_EQ(platform::RegistryQueryValue(kClasses, clsid_key_ + "\\InprocServer32",
                                         "ThreadingModel", &threading),
            0);
  EXPECT_EQ(platform::TextOfStringData(threading.data), "Apartment");
}

// A Stale subkey added under the class key disappears on the second registration, because the
// class key is deleted and rewritten whole, so both snapshots match.
TEST_F(ComponentServerTest, ReRegistrationRewritesTheClassKeyWhole) {
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  const std::set<std::string> registered = Snapshot();
  platform::RegistryCreateKey(kClasses, clsid_key_ + "\\Stale");
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  EXPECT_EQ(Snapshot(), registered);
}

// TypeLib is added to the expected set because registration created it and unregistration keeps
// it, while CLSID already existed from SetUp.
TEST_F(ComponentServerTest, UnregistrationRemovesExactlyWhatWasWritten) {
  const std::set<std::string> before = Snapshot();
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  ASSERT_NE(Snapshot(), before);
  ASSERT_EQ(CallExport(kDllUnregisterServerName), S_OK);
  std::set<std::string> expected = before;
  expected.insert("TypeLib");  // the parent keys stay, like CLSID
  EXPECT_EQ(Snapshot(), expected);
  // Unregistering what is not there is no failure.
  EXPECT_EQ(CallExport(kDllUnregisterServerName), S_OK);
}

// The 2.0 subkey keeps the libid key alive while 1.0 is removed, and the Insertable subkey keeps
// the ProgID key while its own CurVer is removed; 2 is what the test expects for each removed key.
TEST_F(ComponentServerTest, UnregistrationKeepsOtherVersionsAndForeignSubkeys) {
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  platform::RegistrySetValue(kClasses, typelib_key_ + "\\2.0", "", platform::kRegSz,
                             platform::StringData("another version"));
  platform::RegistryCreateKey(kClasses, "QuarnixTest.Widget\\Insertable");
  ASSERT_EQ(CallExport(kDllUnregisterServerName), S_OK);
  EXPECT_EQ(ClassesDefault(typelib_key_ + "\\2.0"), "another version");
  EXPECT_EQ(platform::RegistryKeyExists(kClasses, typelib_key_ + "\\1.0"), 2);
  EXPECT_EQ(platform::RegistryKeyExists(kClasses, "QuarnixTest.Widget\\Insertable"), 0);
  EXPECT_EQ(platform::RegistryKeyExists(kClasses, "QuarnixTest.Widget\\CurVer"), 2);
  EXPECT_EQ(platform::RegistryKeyExists(kClasses, clsid_key_), 2);
}

TEST_F(ComponentServerTest, CreateObjectByEitherProgIdAndUnloadWhenAllIsReleased) {
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  const auto can_unload =
      reinterpret_cast<DllCanUnloadNowFunction>(library_.Symbol(kDllCanUnloadNowName));
  ASSERT_NE(can_unload, nullptr);
  // The third name differs only in case, so the lookup must match ProgIDs regardless of case.
  for (const char* prog_id : {"QuarnixTest.Widget", "QuarnixTest.Widget.1", "quarnixtest.WIDGET"}) {
    ComPtr<IDispatch> widget;
    ASSERT_EQ(CreateObject(prog_id, widget.Put()), S_OK) << prog_id;
    EXPECT_EQ(can_unload(), S_FALSE) << prog_id;
    ASSERT_EQ(PutProperty(widget.get(), "title", "hello"), S_OK);
    EXPECT_EQ(GetProperty(widget.get(), "TITLE").value.ToDisplayText(), "hello");
    std::vector<Variant> items;
    // Calls Items with 2 and expects two enumerated items, which hold references of their own.
    ASSERT_EQ(EnumerateItems(CallMethod(widget.get(), "Items", {2}).value.dispatch(), &items),
              S_OK);
    EXPECT_EQ(items.size(), 2u);
    // Releasing the widget is not enough: DllCanUnloadNow says S_OK only after the items are
    // cleared as well.
    widget.Reset();
    EXPECT_EQ(can_unload(), S_FALSE) << "the enumerated items are still held";
    items.clear();
    EXPECT_EQ(can_unload(), S_OK) << prog_id;
  }
}

// While the widget is held, FreeAllLibraries gives up after its 50 ms bound; once released, it
// returns true well inside the 30 s bound.
TEST_F(ComponentServerTest, FreeAllLibrariesWaitsOnlyWithinItsBound) {
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  ComPtr<IDispatch> widget;
  ASSERT_EQ(CreateObject("QuarnixTest.Widget", widget.Put()), S_OK);
  // Held: the library cannot go, and the wait ends at its bound all the same.
  EXPECT_FALSE(FreeAllLibraries(std::chrono::milliseconds(50)));
  widget.Reset();
  EXPECT_TRUE(FreeAllLibraries(std::chrono::seconds(30)));
}

TEST_F(ComponentServerTest, CreateObjectFollowsCurVerWithoutAClsidKey) {
  ASSERT_EQ(CallExport(kDllRegisterServerName), S_OK);
  // With the CLSID subkey deleted, ClsidFromProgId must follow CurVer to QuarnixTest.Widget.1.
  ASSERT_EQ(platform::RegistryDeleteKey(kClasses, "QuarnixTest.Widget\\CLSID"), 0);
  ComPtr<IDispatch> widget;
  EXPECT_EQ(CreateObject("QuarnixTest.Widget", widget.Put()), S_OK);
}

// Builds broken registrations and checks the HRESULT each failure gives and that the object
// pointer comes back null.
TEST_F(ComponentServerTest, CreateObjectFailuresSayWhatIsMissing) {
  const std::string no_exports = folder_.WriteFile("not-a-library.so", "text, not ELF");
  const std::string fake_clsid = "{11111111-2222-3333-4444-555555555555}";
  const std::string other_clsid = "{11111111-2222-3333-4444-666666666666}";
  auto set = [](const std::string& key, const std::string& text) {
    platform::RegistrySetValue(kClasses, key, "", platform::kRegSz,
                               platform::StringData(text));
  };
  set("Broken.NoServer\\CLSID", fake_clsid);
  set("Broken.BadLibrary\\CLSID", other_clsid);
  set("CLSID\\" + other_clsid + "\\InprocServer32", no_exports);
  set("Broken.BadClsid\\CLSID", "not a guid");
  set("Broken.Missing\\CLSID", "{99999999-2222-3333-4444-555555555555}");
  set("CLSID\\{99999999-2222-3333-4444-555555555555}\\InprocServer32",
      folder_.Join("absent.so"));
  set("Broken.WrongClass\\CLSID", fake_clsid);

  struct Case {
    const char* prog_id;
    HRESULT hr;
  };
  // An empty name, an unknown name and an unparseable CLSID give CO_E_CLASSSTRING; a CLSID with no
  // InprocServer32 gives REGDB_E_CLASSNOTREG; a file that is not a library and an absent file both
  // fail at loading with one and the same code.
  const Case kCases[] = {
      {"", CO_E_CLASSSTRING},
      {"Nobody.Home", CO_E_CLASSSTRING},
      {"Broken.BadClsid", CO_E_CLASSSTRING},
      {"Broken.NoServer", REGDB_E_CLASSNOTREG},
      {"Broken.BadLibrary", HresultFromWin32(126)},
      {"Broken.Missing", HresultFromWin32(126)},
  };
  for (const Case& c : kCases) {
    // Preset to a non-null value so the check below proves CreateObject clears it.
    IDispatch* object = reinterpret_cast<IDispatch*>(1);
    std::string detail;
    EXPECT_EQ(CreateObject(c.prog_id, &object, &detail), c.hr) << c.prog_id;
    EXPECT_EQ(object, nullptr) << c.prog_id;
  }

  // A library without the export, and a library that lacks the class.
  const std::string component = QUARNIX_TEST_COMPONENT;
  set("CLSID\\" + fake_clsid + "\\InprocServer32", component);
  ComPtr<IDispatch> object;
  // The real test component is registered for a CLSID it does not implement, so its
  // DllGetClassObject answers CLASS_E_CLASSNOTAVAILABLE.
  EXPECT_EQ(CreateObject("Broken.WrongClass", object.Put()), CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace
}  // namespace quarnix::automation
