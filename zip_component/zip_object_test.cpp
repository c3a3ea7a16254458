// The ZIP object as scripts use it: CreateObject("QelZIP.ZIP") from a registry where the built
// library was registered, every member reached by name through IDispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/automation/variant_enumerator.h"
#include "platform/testing/test_registry.h"
#include "zip_component/testing/script_zip.h"
#include "zip_engine/test_archive.h"

namespace quarnix::qelzip {
namespace {

using automation::Bstr;
using automation::CallResult;
using automation::ComPtr;
using automation::E_INVALIDARG;
using automation::IDispatch;
using automation::IEnumVARIANT;
using automation::S_OK;
using automation::Variant;
using quarnix::testing::TempFolder;
using testing::ItemValues;
using testing::ScriptZip;
using zip::testing::BuildArchive;
using zip::testing::RawEntry;

// These repeat the component's texts so the tests compare ErrorReason exactly.
constexpr char kInvalidValue[] = "Invalid value, or property not set";
constexpr char kInvalidZipFile[] = "Please specify the valid ZIP file name";
constexpr char kInvalidTarget[] = "Please specify the valid target path to unzip";
constexpr char kNoEntries[] = "No file or folder exists in given zip file";
constexpr char kPasswordRequired[] = "Password required to extract given zip file";

// A null BSTR, as distinct from an empty string, which the text properties treat differently.
Variant NullString() { return Variant(Bstr()); }

class ZipObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the built library into the per-test registry before any ZIP object exists, and
    // makes an empty out folder for the unzip tests.
    ASSERT_EQ(testing::CallServerExport("DllRegisterServer"), S_OK);
    std::filesystem::create_directory(Path("out"));
  }

  std::string Path(std::string_view relative) const { return folder_.Join(relative); }

  // A new ZIP object with `properties` put in the order given, then each of `files` added.
  static ScriptZip NewZip(const std::vector<std::pair<const char*, Variant>>& properties,
                          const std::vector<Variant>& files = {}) {
    ScriptZip zip;
    for (const auto& [name, value] : properties) zip.Put(name, value);
    for (const Variant& file : files) zip.Call("Add", {file});
    return zip;
  }

  // Zips the given files (relative to the test folder, written with their own name as
  // content) into `archive` with bare entry names, in the order given.
  std::string MakeArchive(const std::string& archive, const std::vector<std::string>& files,
                          const std::string& password = "") {
    // UsePath 0 stores bare file names, so List shows a.txt rather than the folder path.
    ScriptZip zip = NewZip({{"ZipFile", Path(archive)}, {"UsePath", 0}});
    if (!password.empty()) zip.Put("Password", password);
    // WriteFile returns the full path that Add receives. Each file's content is its own name,
    // which later tests compare against.
    for (const std::string& file : files) zip.Call("Add", {folder_.WriteFile(file, file)});
    zip.Call("Zip");
    EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
    return Path(archive);
  }

  std::vector<ItemValues> List(const std::string& archive) {
    ScriptZip zip = NewZip({{"ZipFile", archive}});
    // The items come back in collection order, which is the last archive entry first.
    const CallResult result = zip.Call("List");
    EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
    return testing::ReadItems(result.value);
  }

  TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
};

// Item names only, in the same order as the items.
std::vector<std::string> Names(const std::vector<ItemValues>& items) {
  std::vector<std::string> names;
  for (const ItemValues& item : items) names.push_back(item.name);
  return names;
}

TEST_F(ZipObjectTest, NewObjectReportsNoError) {
  ScriptZip zip;
  EXPECT_EQ(zip.IsError(), 0);
  EXPECT_EQ(zip.ErrorReason(), "");
}

// For each text property, a null write only sets ErrorReason. The earlier value survives, which
// the UnZip that follows proves.
TEST_F(ZipObjectTest, TextPropertiesTellNullFromEmpty) {
  const std::string archive = MakeArchive("a.zip", {"a.txt"});
  for (const char* property : {"ZipFile", "TargetPath", "Password"}) {
    SCOPED_TRACE(property);
    ScriptZip zip = NewZip({{"ZipFile", archive}, {"TargetPath", Path("out")}});
    EXPECT_EQ(zip.Put(property, NullString()), S_OK);
    EXPECT_EQ(zip.ErrorReason(), kInvalidValue);
    EXPECT_EQ(zip.IsError(), 0);
    // The stored values are untouched: the call still works.
    zip.Call("UnZip");
    EXPECT_EQ(zip.IsError(), 0);
    EXPECT_TRUE(std::filesystem::exists(Path("out/a.txt")));
  }
  // The second ZipFile put, with "", replaces the archive path, so List fails with the ZipFile
  // message and a null dispatch.
  ScriptZip zip = NewZip({{"ZipFile", archive}, {"ZipFile", ""}});
  EXPECT_EQ(zip.Call("List").value.dispatch(), nullptr);
  EXPECT_EQ(zip.ErrorReason(), kInvalidZipFile);
}

TEST_F(ZipObjectTest, NullWritesKeepTheErrorFlagAndEmptyStringsReplace) {
  const std::string archive = MakeArchive("locked.zip", {"s.txt"}, "pw");
  // A blank ZipFile makes List fail, so IsError is already 1 before the null writes are tried.
  ScriptZip zip = NewZip({{"ZipFile", "  "}});
  zip.Call("List");
  ASSERT_EQ(zip.IsError(), 1);
  // A script's uninitialised variable arrives as an empty value: a null string here.
  for (Variant null_value : {NullString(), Variant()}) {
    for (const char* property : {"ZipFile", "TargetPath", "Password"}) {
      // ZipFile is reset to text each round to show that successful writes leave IsError at 1;
      // only an operation changes it.
      zip.Put("ZipFile", "x");
      EXPECT_EQ(zip.Put(property, null_value), S_OK);
      EXPECT_EQ(zip.ErrorReason(), kInvalidValue) << property;
      EXPECT_EQ(zip.IsError(), 1) << property;
    }
  }

  struct Case {
    const char* name;
    const char* property;
    const char* operation;
    std::string message;  // "" when the call succeeds
    const char* saved_name;
  };
  // An empty TargetPath fails the call. An empty Password leaves the call successful, but the
  // encrypted entry is not extracted (SavedName ""). An empty NameConflict switches back to
  // overwriting, so SavedName is s.txt.
  const Case cases[] = {
      {"empty TargetPath", "TargetPath", "UnZip", kInvalidTarget, nullptr},
      {"empty Password", "Password", "UnZip", "", ""},
      {"empty NameConflict overwrites", "NameConflict", "UnZip", "", "s.txt"},
  };
  // The existing out/s.txt gives MAKEUNIQUE a name to avoid and lets the final check see it
  // overwritten.
  folder_.WriteFile("out/s.txt", "old");
  for (const Case& c : cases) {
    ScriptZip unzip = NewZip({{"ZipFile", archive},
                              {"TargetPath", Path("out")},
                              {"Password", "pw"},
                              {"NameConflict", "MAKEUNIQUE"}});
    unzip.Put(c.property, "");
    const CallResult result = unzip.Call(c.operation);
    EXPECT_EQ(unzip.IsError(), c.message.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(unzip.ErrorReason(), c.message) << c.name;
    if (c.saved_name != nullptr) {
      const std::vector<ItemValues> items = testing::ReadItems(result.value);
      ASSERT_EQ(items.size(), 1u) << c.name;
      EXPECT_EQ(items[0].saved_name, c.saved_name) << c.name;
    }
  }
  // Only the empty NameConflict case writes over "old", with the entry's content, its name s.txt.
  EXPECT_EQ(folder_.ReadFile("out/s.txt"), "s.txt");
  // A null NameConflict counts as empty: overwriting.
  ScriptZip null_conflict = NewZip({{"ZipFile", archive},
                                    {"TargetPath", Path("out")},
                                    {"Password", "pw"},
                                    {"NameConflict", "MAKEUNIQUE"},
                                    {"NameConflict", NullString()}});
  EXPECT_EQ(testing::ReadItems(null_conflict.Call("UnZip").value)[0].saved_name, "s.txt");
  EXPECT_EQ(null_conflict.ErrorReason(), "");
}

// Add("") is dropped and leaves ErrorReason empty, while Add(null) sets the reason but not
// IsError. Neither call adds anything, so Zip succeeds with an archive holding no entries.
TEST_F(ZipObjectTest, ListsIgnoreEmptyAndRejectNullStrings) {
  for (const char* method : {"Add", "AddFolder"}) {
    SCOPED_TRACE(method);
    ScriptZip zip = NewZip({{"ZipFile", Path("lists.zip")}});
    zip.Call(method, {Variant("")});
    EXPECT_EQ(zip.ErrorReason(), "");
    zip.Call(method, {NullString()});
    EXPECT_EQ(zip.ErrorReason(), kInvalidValue);
    EXPECT_EQ(zip.IsError(), 0);
    zip.Call("Zip");
    EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
    EXPECT_TRUE(List(Path("lists.zip")).empty());
  }
}

// Each case shows which check fires first and its exact message. The call itself still returns
// S_OK, and a failed List or UnZip gives a null dispatch.
TEST_F(ZipObjectTest, FrameChecksRunInOrderWithTheirMessages) {
  const std::string archive = MakeArchive("a.zip", {"a.txt"});
  const std::string empty_archive = Path("empty.zip");
  {
    // Zip with no files writes an archive without entries, used by the two empty-archive cases.
    ScriptZip zip = NewZip({{"ZipFile", empty_archive}});
    zip.Call("Zip");
  }
  const std::string not_zip = folder_.WriteFile("not.zip", "this is no archive at all");
  const std::string whole = folder_.ReadFile("a.zip");
  // Dropping the last 30 bytes removes the 22-byte end record and part of the central directory;
  // List reports it like a non-archive.
  const std::string truncated = folder_.WriteFile("cut.zip", whole.substr(0, whole.size() - 30));
  const std::string file = Path("a.txt");
  struct Case {
    const char* name;
    std::function<void(ScriptZip&)> setup;
    const char* operation;
    std::string message;
  };
  // Missing names are reported by their path as added, and a blank ZipFile is reported before any
  // file, folder or target check.
  const Case cases[] = {
      {"blank ZipFile", [](ScriptZip& z) { z.Put("ZipFile", "   "); }, "List", kInvalidZipFile},
      {"blank ZipFile before the files", [&](ScriptZip& z) { z.Put("ZipFile", " "); z.Call("Add", {Path("none")}); },
       "Zip", kInvalidZipFile},
      {"missing file", [&](ScriptZip& z) { z.Put("ZipFile", Path("n.zip")); z.Call("Add", {Path("none.txt")}); },
       "Zip", "Please specify the valid " + Path("none.txt") + " file name to be zipped"},
      {"file before folder", [&](ScriptZip& z) {
         // The missing folder is added first, yet the missing file is reported, so files are
         // checked before folders.
         z.Put("ZipFile", Path("n.zip"));
         z.Call("AddFolder", {Path("nodir")});
         z.Call("Add", {Path("none.txt")});
       }, "Zip", "Please specify the valid " + Path("none.txt") + " file name to be zipped"},
      {"missing folder", [&](ScriptZip& z) { z.Put("ZipFile", Path("n.zip")); z.Call("AddFolder", {file}); },
       "Zip", "Please specify the valid " + file + " folder name to be zipped"},
      {"empty target first", [&](ScriptZip& z) { z.Put("ZipFile", Path("none.zip")); }, "UnZip", kInvalidTarget},
      {"target is a file", [&](ScriptZip& z) { z.Put("ZipFile", archive); z.Put("TargetPath", file); },
       "Extract", kInvalidTarget},
      {"missing archive for UnZip", [&](ScriptZip& z) { z.Put("ZipFile", Path("none.zip")); z.Put("TargetPath", Path("out")); },
       "UnZip", kInvalidZipFile},
      {"missing archive for Delete", [&](ScriptZip& z) { z.Put("ZipFile", Path("none.zip")); }, "Delete", kInvalidZipFile},
      {"blank ZipFile before the target", [&](ScriptZip& z) { z.Put("ZipFile", "\t"); }, "UnZip",
       kInvalidZipFile},
      {"empty target before the archive", [&](ScriptZip& z) { z.Put("ZipFile", Path("none.zip")); },
       "Extract", kInvalidTarget},
      {"first missing file in list order", [&](ScriptZip& z) {
         // a.txt exists, so the message names second.txt, the first missing file in the order
         // added, not third.txt.
         z.Put("ZipFile", Path("n.zip"));
         z.Call("Add", {file});
         z.Call("Add", {Path("second.txt")});
         z.Call("Add", {Path("third.txt")});
       }, "Zip", "Please specify the valid " + Path("second.txt") + " file name to be zipped"},
      {"first missing folder in list order", [&](ScriptZip& z) {
         // out exists from SetUp, so second is the first missing folder.
         z.Put("ZipFile", Path("n.zip"));
         z.Call("AddFolder", {Path("out")});
         z.Call("AddFolder", {Path("second")});
         z.Call("AddFolder", {Path("third")});
       }, "Zip", "Please specify the valid " + Path("second") + " folder name to be zipped"},
      {"not an archive", [&](ScriptZip& z) { z.Put("ZipFile", not_zip); }, "List",
       "Cannot open file " + not_zip + ". It does not appear to be a valid zip"},
      {"not an archive, named trimmed", [&](ScriptZip& z) { z.Put("ZipFile", "  " + not_zip + " "); },
       "Delete", "Cannot open file " + not_zip + ". It does not appear to be a valid zip"},
      {"not an archive to unzip", [&](ScriptZip& z) { z.Put("ZipFile", not_zip); z.Put("TargetPath", Path("out")); },
       "UnZip", "Cannot open file " + not_zip + ". It does not appear to be a valid zip"},
      {"not an archive to extract from", [&](ScriptZip& z) { z.Put("ZipFile", not_zip); z.Put("TargetPath", Path("out")); },
       "Extract", "Cannot open file " + not_zip + ". It does not appear to be a valid zip"},
      {"cut-off central directory", [&](ScriptZip& z) { z.Put("ZipFile", truncated); }, "List",
       "Cannot open file " + truncated + ". It does not appear to be a valid zip"},
      {"not an archive to append to", [&](ScriptZip& z) { z.Put("ZipFile", not_zip); z.Put("CreateNew", 0); },
       "Zip", "Cannot open file " + not_zip + ". It does not appear to be a valid zip"},
      {"Extract from an empty archive", [&](ScriptZip& z) { z.Put("ZipFile", empty_archive); z.Put("TargetPath", Path("out")); },
       "Extract", kNoEntries},
      {"Delete from an empty archive", [&](ScriptZip& z) { z.Put("ZipFile", empty_archive); }, "Delete", kNoEntries},
  };
  // A fresh object per case keeps an earlier case's state from leaking in.
  for (const Case& c : cases) {
    ScriptZip zip;
    c.setup(zip);
    const CallResult result = zip.Call(c.operation);
    EXPECT_EQ(result.hr, S_OK) << c.name;
    EXPECT_EQ(zip.IsError(), 1) << c.name;
    EXPECT_EQ(zip.ErrorReason(), c.message) << c.name;
    // A failed List or UnZip still returns a VT_DISPATCH, only a null one.
    if (std::string_view(c.operation) == "List" || std::string_view(c.operation) == "UnZip") {
      EXPECT_EQ(result.value.type(), automation::VT_DISPATCH) << c.name;
      EXPECT_EQ(result.value.dispatch(), nullptr) << c.name;
    }
  }
}

// A success clears IsError but keeps the earlier reason text. Spaces and tabs around ZipFile are
// trimmed before use.
TEST_F(ZipObjectTest, SuccessKeepsAnOlderReasonAndTrimsZipFile) {
  const std::string archive = MakeArchive("a.zip", {"a.txt"});
  ScriptZip zip = NewZip({{"ZipFile", "  "}});
  zip.Call("List");
  ASSERT_EQ(zip.IsError(), 1);
  zip.Put("ZipFile", "  " + archive + " \t");
  const CallResult result = zip.Call("List");
  EXPECT_EQ(zip.IsError(), 0);
  EXPECT_EQ(zip.ErrorReason(), kInvalidZipFile);
  EXPECT_EQ(testing::ReadItems(result.value).size(), 1u);
}

TEST_F(ZipObjectTest, CollectionHoldsTheLastEntryFirst) {
  const std::string archive = MakeArchive("abc.zip", {"a.txt", "b.txt", "c.txt"});
  ScriptZip zip = NewZip({{"ZipFile", archive}});
  const Variant list = zip.Call("List").value;
  IDispatch* collection = list.dispatch();
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(automation::GetProperty(collection, "Count").value.i4(), 3);
  // The archive order is a, b, c and the collection reverses it, so Item(1) is c.txt.
  EXPECT_EQ(Names(testing::ReadItems(list)), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
  // Item accepts 1 to Count: 0, Count + 1 and negative indexes give E_INVALIDARG with an empty
  // value.
  for (int index : {0, 4, -1}) {
    const CallResult item = automation::GetProperty(collection, "Item", {Variant(index)});
    EXPECT_EQ(item.hr, E_INVALIDARG) << index;
    EXPECT_EQ(item.value.type(), automation::VT_EMPTY) << index;
  }
  // Item is the default member: collection(1).
  Variant first;
  // Invoke with DISPID_VALUE checks the default-member mapping directly, without the name lookup.
  ASSERT_EQ(collection->Invoke(automation::DISPID_VALUE, automation::DISPATCH_PROPERTYGET,
                               std::vector<Variant>{Variant(1)}, &first, nullptr),
            S_OK);
  EXPECT_EQ(testing::ReadItem(first.dispatch()).name, "c.txt");
  std::vector<Variant> enumerated;
  ASSERT_EQ(automation::EnumerateItems(collection, &enumerated), S_OK);
  ASSERT_EQ(enumerated.size(), 3u);
  EXPECT_EQ(testing::ReadItem(enumerated[0].dispatch()).name, "c.txt");
  EXPECT_EQ(testing::ReadItem(enumerated[2].dispatch()).name, "a.txt");
}

// Each live collection or item keeps DllCanUnloadNow at S_FALSE, even after its ZIP object is
// gone, until the last one is released.
TEST_F(ZipObjectTest, CollectionsOutliveTheirZipObjectAndKeepTheLibraryLoaded) {
  const std::string archive = MakeArchive("abc.zip", {"a.txt", "b.txt"});
  // No object is alive yet, so the library may unload.
  ASSERT_EQ(testing::CallServerExport("DllCanUnloadNow"), S_OK);
  Variant list;
  {
    ScriptZip zip = NewZip({{"ZipFile", archive}});
    list = zip.Call("List").value;
    EXPECT_EQ(testing::CallServerExport("DllCanUnloadNow"), automation::S_FALSE);
  }
  // The archive changes after the call: the collection holds copies.
  std::filesystem::remove(archive);
  EXPECT_EQ(testing::CallServerExport("DllCanUnloadNow"), automation::S_FALSE);
  EXPECT_EQ(Names(testing::ReadItems(list)), (std::vector<std::string>{"b.txt", "a.txt"}));
  // An item taken from the collection keeps working after the collection itself is released.
  Variant item = automation::GetProperty(list.dispatch(), "Item", {Variant(2)}).value;
  list = Variant();
  EXPECT_EQ(testing::ReadItem(item.dispatch()).name, "a.txt");
  item = Variant();
  // Releasing the last item is what lets the library unload.
  EXPECT_EQ(testing::CallServerExport("DllCanUnloadNow"), S_OK);
}

// An archive without entries lists and unzips to an empty collection without error, whereas
// Extract and Delete report kNoEntries for it.
TEST_F(ZipObjectTest, AnArchiveWithoutEntriesListsAndUnzipsToNoItems) {
  ScriptZip zip = NewZip({{"ZipFile", Path("empty.zip")}});
  zip.Call("Zip");
  ASSERT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  zip.Put("TargetPath", Path("out"));
  for (const char* operation : {"List", "UnZip"}) {
    const Variant list = zip.Call(operation).value;
    EXPECT_EQ(zip.IsError(), 0) << operation;
    ASSERT_NE(list.dispatch(), nullptr) << operation;
    EXPECT_EQ(automation::GetProperty(list.dispatch(), "Count").value.i4(), 0) << operation;
    // Even index 1 is out of range when Count is 0.
    EXPECT_EQ(automation::GetProperty(list.dispatch(), "Item", {Variant(1)}).hr, E_INVALIDARG);
    std::vector<Variant> enumerated;
    EXPECT_EQ(automation::EnumerateItems(list.dispatch(), &enumerated), S_OK);
    EXPECT_TRUE(enumerated.empty()) << operation;
  }
}

// A clone starts at the original's current position: after one Next on the original, both give
// b.txt next.
TEST_F(ZipObjectTest, EnumeratorCloneContinuesFromTheSamePlace) {
  const std::string archive = MakeArchive("abc.zip", {"a.txt", "b.txt", "c.txt"});
  ScriptZip zip = NewZip({{"ZipFile", archive}});
  const Variant list = zip.Call("List").value;
  const CallResult enum_value = automation::GetProperty(list.dispatch(), "_NewEnum");
  ASSERT_EQ(enum_value.hr, S_OK);
  ComPtr<IEnumVARIANT> enumerator;
  ASSERT_EQ(ComPtr<automation::IUnknown>(enum_value.value.unknown()).As(&enumerator), S_OK);
  Variant item;
  std::uint32_t fetched = 0;
  ASSERT_EQ(enumerator->Next(1, &item, &fetched), S_OK);
  EXPECT_EQ(testing::ReadItem(item.dispatch()).name, "c.txt");
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(enumerator->Clone(clone.Put()), S_OK);
  for (IEnumVARIANT* each : {enumerator.get(), clone.get()}) {
    ASSERT_EQ(each->Next(1, &item, &fetched), S_OK);
    EXPECT_EQ(testing::ReadItem(item.dispatch()).name, "b.txt");
  }
  // Only a.txt is left for the clone, so skipping 5 runs out and returns S_FALSE, and Reset brings
  // the clone back to c.txt.
  EXPECT_EQ(clone->Skip(5), automation::S_FALSE);
  ASSERT_EQ(clone->Reset(), S_OK);
  ASSERT_EQ(clone->Next(1, &item, &fetched), S_OK);
  EXPECT_EQ(testing::ReadItem(item.dispatch()).name, "c.txt");
}

TEST_F(ZipObjectTest, ItemsDescribeFoldersFilesAndEncryption) {
  folder_.WriteFile("tree/docs/a.txt", "12345");
  std::filesystem::create_directory(Path("tree/docs/empty"));
  // The folder holds a.txt and an empty sub-folder. With UsePath 0 their entries carry bare names.
  ScriptZip zip = NewZip({{"ZipFile", Path("tree.zip")}, {"UsePath", 0}, {"Password", "secret"}});
  zip.Call("AddFolder", {Path("tree/docs")});
  zip.Call("Zip");
  ASSERT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  const std::vector<ItemValues> items = List(Path("tree.zip"));
  ASSERT_EQ(items.size(), 2u);
  // Entry order: a.txt, then the sub-folder; the collection holds them reversed.
  EXPECT_EQ(items[0].name, "empty");
  // Folder entries report Dir and size 0; file entries report File and their content length, 5
  // here.
  EXPECT_EQ(items[0].type, "Dir");
  EXPECT_EQ(items[0].size, 0);
  EXPECT_EQ(items[1].name, "a.txt");
  EXPECT_EQ(items[1].type, "File");
  EXPECT_EQ(items[1].size, 5);
  EXPECT_EQ(items[1].password_required, "Yes");
  // List extracts nothing, so SavedName stays empty even for the encrypted file.
  EXPECT_EQ(items[1].saved_name, "");
}

// The cases run in order against the same out folder. The first unique name is report0.txt, so the
// second MAKEUNIQUE run takes report1.txt. Any other NameConflict text, empty included, overwrites
// report.txt.
TEST_F(ZipObjectTest, UnZipOverwritesOrPicksAFreeName) {
  const std::string archive = MakeArchive("r.zip", {"report.txt"});
  const std::string target = Path("out");
  folder_.WriteFile("out/report.txt", "old");
  struct Case {
    const char* name_conflict;
    const char* saved_name;
    const char* old_content;
  };
  const Case cases[] = {
      {"makeunique", "report0.txt", "old"},
      {"MAKEUNIQUE", "report1.txt", "old"},
      {"", "report.txt", "report.txt"},
      {"anything", "report.txt", "report.txt"},
  };
  for (const Case& c : cases) {
    // A trailing slash on TargetPath is accepted.
    ScriptZip zip = NewZip(
        {{"ZipFile", archive}, {"TargetPath", target + "/"}, {"NameConflict", c.name_conflict}});
    const std::vector<ItemValues> items = testing::ReadItems(zip.Call("UnZip").value);
    EXPECT_EQ(zip.IsError(), 0) << c.name_conflict;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].saved_name, c.saved_name) << c.name_conflict;
    EXPECT_EQ(folder_.ReadFile(std::string("out/") + c.saved_name), "report.txt") << c.name_conflict;
    // report.txt keeps "old" only under MAKEUNIQUE; the overwriting cases replace it with the
    // entry's content.
    EXPECT_EQ(folder_.ReadFile("out/report.txt"), c.old_content) << c.name_conflict;
  }
}

// Unique names are chosen within the entry's own sub-folder of the target, and MakeUnique in mixed
// case counts as MAKEUNIQUE.
TEST_F(ZipObjectTest, UniqueNamingWorksInTheEntrysOwnFolder) {
  const std::string archive = folder_.WriteFile(
      "docs.zip", BuildArchive({{"docs/report.txt", "new"}, {"README", "readme"}}));
  folder_.WriteFile("out/README", "old");
  struct Case {
    const char* name;
    std::vector<std::string> saved_names;  // Item(1) first: README, then docs/report.txt
    const char* written;
  };
  // The first run creates out/docs, so report.txt is free there while README is taken. The second
  // run finds both taken and numbers each.
  const Case cases[] = {
      {"first: the missing folder is made", {"README0", "report.txt"}, "out/docs/report.txt"},
      {"second: both names are taken", {"README1", "report0.txt"}, "out/docs/report0.txt"},
  };
  for (const Case& c : cases) {
    ScriptZip zip =
        NewZip({{"ZipFile", archive}, {"TargetPath", Path("out")}, {"NameConflict", "MakeUnique"}});
    const std::vector<ItemValues> items = testing::ReadItems(zip.Call("UnZip").value);
    EXPECT_EQ(zip.IsError(), 0) << c.name;
    ASSERT_EQ(items.size(), 2u) << c.name;
    EXPECT_EQ(items[0].saved_name, c.saved_names[0]) << c.name;
    EXPECT_EQ(items[1].saved_name, c.saved_names[1]) << c.name;
    EXPECT_EQ(folder_.ReadFile(c.written), "new") << c.name;
  }
  // The README that made the name taken is never overwritten under MakeUnique.
  EXPECT_EQ(folder_.ReadFile("out/README"), "old");
}

// Extract writes exactly the entries named in the list (trimmed, any letter case), each under
// its own folders in the target.
TEST_F(ZipObjectTest, ExtractTakesTheNamedEntriesWithTheirFolders) {
  struct Case {
    const char* name;
    std::vector<RawEntry> entries;
    std::vector<Variant> listed;
    std::vector<std::string> written;  // relative to the target, content = the entry's
    std::vector<std::string> absent;
  };
  // An unknown listed name is skipped without error, and unlisted entries are not written.
  const Case cases[] = {
      {"folders kept",
       {{"docs/a.txt", "a"}, {"docs/b.txt", "b"}, {"a.txt", "top"}},
       {Variant("DOCS/A.TXT")},
       {"docs/a.txt"},
       {"docs/b.txt", "a.txt"}},
      {"trimmed name, unknown name ignored",
       {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}},
       {Variant(" B.txt"), Variant("nothing.txt")},
       {"b.txt"},
       {"a.txt", "c.txt"}},
  };
  for (const Case& c : cases) {
    const std::string archive =
        folder_.WriteFile(std::string(c.name) + ".zip", BuildArchive(c.entries));
    const std::string target = Path(c.name);
    // Each case gets its own target folder, named after the case, so files left by another case
    // cannot satisfy its checks.
    std::filesystem::create_directory(target);
    ScriptZip zip = NewZip({{"ZipFile", archive}, {"TargetPath", target}}, c.listed);
    zip.Call("Extract");
    EXPECT_EQ(zip.IsError(), 0) << c.name << ": " << zip.ErrorReason();
    for (const std::string& file : c.written) {
      // Finds the entry with that exact archive name, to compare its data with the written file.
      const auto entry = std::find_if(c.entries.begin(), c.entries.end(),
                                      [&](const RawEntry& e) { return e.name == file; });
      EXPECT_EQ(folder_.ReadFile(std::string(c.name) + "/" + file), entry->data) << c.name;
    }
    for (const std::string& file : c.absent) {
      EXPECT_FALSE(std::filesystem::exists(target + "/" + file)) << c.name << ": " << file;
    }
  }
}

// Entries whose path climbs out of the target with .. are written nowhere. UnZip still succeeds
// for both naming modes and reports them with an empty SavedName.
TEST_F(ZipObjectTest, EntriesThatWouldLeaveTheTargetAreFailedExtractions) {
  const std::string archive = folder_.WriteFile(
      "evil.zip",
      BuildArchive({{"../escaped.txt", "x"}, {"sub/../../up.txt", "y"}, {"fine.txt", "z"}}));
  for (const char* name_conflict : {"", "MAKEUNIQUE"}) {
    ScriptZip zip = NewZip(
        {{"ZipFile", archive}, {"TargetPath", Path("out")}, {"NameConflict", name_conflict}});
    const std::vector<ItemValues> items = testing::ReadItems(zip.Call("UnZip").value);
    EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
    ASSERT_EQ(items.size(), 3u);
    // The collection is reversed: items[2] and items[1] are the two escaping entries, and items[0]
    // is fine.txt.
    EXPECT_EQ(items[2].saved_name, "") << name_conflict;
    EXPECT_EQ(items[1].saved_name, "") << name_conflict;
    EXPECT_NE(items[0].saved_name, "") << name_conflict;
    EXPECT_FALSE(std::filesystem::exists(Path("escaped.txt"))) << name_conflict;
    EXPECT_FALSE(std::filesystem::exists(Path("up.txt"))) << name_conflict;
  }
  // Extract passes over a failed unencrypted entry silently.
  ScriptZip extract = NewZip({{"ZipFile", archive}, {"TargetPath", Path("out")}},
                             {Variant("../escaped.txt"), Variant("fine.txt")});
  extract.Call("Extract");
  EXPECT_EQ(extract.IsError(), 0) << extract.ErrorReason();
  EXPECT_FALSE(std::filesystem::exists(Path("escaped.txt")));
  EXPECT_EQ(folder_.ReadFile("out/fine.txt"), "z");
}

// A wrong or missing password does not fail UnZip; each encrypted entry only gets an empty
// SavedName. An Extract that names an encrypted entry, by contrast, fails with the password
// message.
TEST_F(ZipObjectTest, EncryptedEntriesNeedTheRightPassword) {
  const std::string archive = MakeArchive("secret.zip", {"s1.txt", "s2.txt"}, "right");
  struct Case {
    const char* name;
    const char* password;
    bool extracted;
  };
  const Case cases[] = {{"right", "right", true}, {"wrong", "wrong", false}, {"missing", "", false}};
  for (const Case& c : cases) {
    const std::string target = Path(std::string("out-") + c.name);
    std::filesystem::create_directory(target);
    ScriptZip zip =
        NewZip({{"ZipFile", archive}, {"TargetPath", target}, {"Password", c.password}});
    const std::vector<ItemValues> items = testing::ReadItems(zip.Call("UnZip").value);
    EXPECT_EQ(zip.IsError(), 0) << c.name;
    ASSERT_EQ(items.size(), 2u) << c.name;
    for (const ItemValues& item : items) {
      EXPECT_EQ(item.password_required, "Yes") << c.name;
      EXPECT_EQ(item.saved_name, c.extracted ? item.name : "") << c.name;
    }
    if (c.extracted) {
      EXPECT_EQ(folder_.ReadFile(std::string("out-") + c.name + "/s1.txt"), "s1.txt");
    }

    // The listed name has the wrong case and a trailing space, and it still matches s2.txt.
    ScriptZip extract =
        NewZip({{"ZipFile", archive}, {"TargetPath", target}, {"Password", c.password}},
               {Variant("S2.TXT ")});
    extract.Call("Extract");
    EXPECT_EQ(extract.IsError(), c.extracted ? 0 : 1) << c.name;
    if (!c.extracted) {
      EXPECT_EQ(extract.ErrorReason(), kPasswordRequired) << c.name;
    }
  }
}

// The archive holds locked.txt, encrypted with pw, then open.txt appended without a password.
// UnZip with a wrong password extracts only open.txt and reports no error. Extract fails at
// locked.txt, the first entry in the archive, and writes nothing, even though open.txt is listed
// first.
TEST_F(ZipObjectTest, ExtractStopsAtTheFirstLockedEntry) {
  MakeArchive("mixed.zip", {"locked.txt"}, "pw");
  ScriptZip append = NewZip({{"ZipFile", Path("mixed.zip")}, {"CreateNew", 0}, {"UsePath", 0}},
                            {folder_.WriteFile("open.txt", "open")});
  append.Call("Zip");
  ASSERT_EQ(append.IsError(), 0) << append.ErrorReason();

  ScriptZip unzip = NewZip(
      {{"ZipFile", Path("mixed.zip")}, {"TargetPath", Path("unzipped")}, {"Password", "wrong"}});
  std::filesystem::create_directory(Path("unzipped"));
  const std::vector<ItemValues> items = testing::ReadItems(unzip.Call("UnZip").value);
  EXPECT_EQ(unzip.IsError(), 0) << unzip.ErrorReason();
  ASSERT_EQ(items.size(), 2u);
  // The collection is reversed, so items[0] is the appended open.txt.
  EXPECT_EQ(items[0].saved_name, "open.txt");
  EXPECT_EQ(items[0].password_required, "No");
  EXPECT_EQ(items[1].saved_name, "");
  EXPECT_EQ(items[1].password_required, "Yes");
  EXPECT_EQ(folder_.ReadFile("unzipped/open.txt"), "open");

  ScriptZip zip = NewZip({{"ZipFile", Path("mixed.zip")}, {"TargetPath", Path("out")}},
                         {Variant("open.txt"), Variant("locked.txt")});
  zip.Call("Extract");
  EXPECT_EQ(zip.IsError(), 1);
  EXPECT_EQ(zip.ErrorReason(), kPasswordRequired);
  EXPECT_FALSE(std::filesystem::exists(Path("out/open.txt")));
}

// Appending a.txt again leaves two entries with that name. Delete removes both, matching trimmed
// names in any letter case. A list that matches nothing leaves the file byte-for-byte unchanged.
TEST_F(ZipObjectTest, DeleteRemovesEveryNamedEntry) {
  const std::string archive = MakeArchive("dup.zip", {"a.txt", "b.txt"});
  {
    ScriptZip twice =
        NewZip({{"ZipFile", archive}, {"CreateNew", 0}, {"UsePath", 0}}, {Path("a.txt")});
    twice.Call("Zip");
  }
  // The later a.txt comes first, because List reverses the archive order.
  ASSERT_EQ(Names(List(archive)), (std::vector<std::string>{"a.txt", "b.txt", "a.txt"}));

  const std::string before = folder_.ReadFile("dup.zip");
  ScriptZip nothing = NewZip({{"ZipFile", archive}}, {Variant("missing.txt")});
  nothing.Call("Delete");
  EXPECT_EQ(nothing.IsError(), 0) << nothing.ErrorReason();
  EXPECT_EQ(folder_.ReadFile("dup.zip"), before);

  // Both list names match the same entries, and the duplicate does no harm.
  ScriptZip zip = NewZip({{"ZipFile", archive}}, {Variant(" A.TXT "), Variant("a.txt")});
  zip.Call("Delete");
  EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  EXPECT_EQ(Names(List(archive)), (std::vector<std::string>{"b.txt"}));
}

// With CreateNew at its default, zipping a.txt again into a.zip recreates it with one entry. With
// CreateNew 0, new entries go after the old ones.
TEST_F(ZipObjectTest, ZipRecreatesOrAppends) {
  const std::string archive = MakeArchive("a.zip", {"a.txt"});
  const std::string first = folder_.ReadFile("a.zip");
  ScriptZip zip = NewZip({{"ZipFile", archive}, {"UsePath", 0}}, {Path("a.txt")});
  zip.Call("Zip");
  EXPECT_EQ(List(archive).size(), 1u);

  // The files list still holds a.txt from the first Zip, so a.txt is stored again along with
  // b.txt.
  zip.Put("CreateNew", 0);
  zip.Call("Add", {folder_.WriteFile("b.txt", "b")});
  zip.Call("Zip");
  EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  // The lists keep growing: a.txt again, then b.txt, after the old entry.
  EXPECT_EQ(Names(List(archive)), (std::vector<std::string>{"b.txt", "a.txt", "a.txt"}));
  // The old entry's bytes are untouched: only its central directory (46 + name + 22 end
  // record bytes) was cut off.
  const size_t old_entries = first.size() - (46 + 5) - 22;
  EXPECT_EQ(folder_.ReadFile("a.zip").substr(0, old_entries), first.substr(0, old_entries));

  ScriptZip empty = NewZip({{"ZipFile", Path("empty.zip")}});
  empty.Call("Zip");
  EXPECT_EQ(empty.IsError(), 0);
  // An archive without entries is just the 22-byte end record.
  EXPECT_EQ(std::filesystem::file_size(Path("empty.zip")), 22u);

  struct Case {
    const char* name;
    int create_new;
    const char* existing;  // nullptr: no file there
  };
  // CreateNew 1 replaces a file that is no archive, and CreateNew 0 on a missing file creates the
  // archive instead of failing.
  const Case cases[] = {{"create-new replaces what is no archive", 1, "not an archive"},
                        {"append to nothing creates", 0, nullptr}};
  for (const Case& c : cases) {
    const std::string path = Path(std::string(c.name) + ".zip");
    if (c.existing != nullptr) folder_.WriteFile(std::string(c.name) + ".zip", c.existing);
    ScriptZip fresh =
        NewZip({{"ZipFile", path}, {"CreateNew", c.create_new}, {"UsePath", 0}}, {Path("b.txt")});
    fresh.Call("Zip");
    EXPECT_EQ(fresh.IsError(), 0) << c.name << ": " << fresh.ErrorReason();
    EXPECT_EQ(Names(List(path)), (std::vector<std::string>{"b.txt"})) << c.name;
  }
}

TEST_F(ZipObjectTest, FolderTreesFollowUsePathAndSubFolders) {
  folder_.WriteFile("data/docs/a.txt", "a");
  folder_.WriteFile("data/docs/sub/b.txt", "b");
  // With UsePath on, entries are named by the folder's path without its first character, the
  // leading slash.
  const std::string relative_docs = Path("data/docs").substr(1);
  struct Case {
    const char* name;
    int use_path;
    int sub_folders;
    std::vector<std::string> entries;  // in archive order
  };
  // Folders are stored as entries too: the added folder itself only with UsePath on, and sub only
  // with SubFolders on. The trailing slash given to AddFolder makes no difference.
  const Case cases[] = {
      {"paths, sub-folders", 1, 1,
       {relative_docs, relative_docs + "/a.txt", relative_docs + "/sub", relative_docs + "/sub/b.txt"}},
      {"paths only", 1, 0, {relative_docs, relative_docs + "/a.txt"}},
      {"bare names, sub-folders", 0, 1, {"a.txt", "sub", "b.txt"}},
      {"bare names only", 0, 0, {"a.txt"}},
      {"any non-zero value is on", -1, 7,
       {relative_docs, relative_docs + "/a.txt", relative_docs + "/sub", relative_docs + "/sub/b.txt"}},
  };
  for (const Case& c : cases) {
    ScriptZip zip = NewZip(
        {{"ZipFile", Path("tree.zip")}, {"UsePath", c.use_path}, {"SubFolders", c.sub_folders}});
    zip.Call("AddFolder", {Path("data/docs/")});
    zip.Call("Zip");
    EXPECT_EQ(zip.IsError(), 0) << c.name << ": " << zip.ErrorReason();
    std::vector<std::string> names = Names(List(Path("tree.zip")));
    // List gives the last entry first; reversing restores archive order.
    std::reverse(names.begin(), names.end());
    EXPECT_EQ(names, c.entries) << c.name;
  }
}

TEST_F(ZipObjectTest, LinkedFoldersAreNotWalked) {
  folder_.WriteFile("loop/a.txt", "a");
  std::filesystem::create_directory_symlink(Path("loop"), Path("loop/again"));
  ScriptZip zip = NewZip({{"ZipFile", Path("loop.zip")}, {"UsePath", 0}});
  zip.Call("AddFolder", {Path("loop")});
  zip.Call("Zip");
  EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  std::vector<std::string> names = Names(List(Path("loop.zip")));
  // Sorting removes any dependence on the order the directory walk visits entries. The link is
  // stored as the entry again, but its contents are not walked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "again"}));
}

// A link inside a zipped folder may lead anywhere, another site's files included: the walk
// stores neither what it leads to nor the link, while a plain file beside it is stored.
TEST_F(ZipObjectTest, LinkedFilesInAFolderAreLeftOut) {
  folder_.WriteFile("elsewhere/secret.txt", "secret");
  folder_.WriteFile("site/own.txt", "own");
  std::filesystem::create_symlink(Path("elsewhere/secret.txt"), Path("site/secret.txt"));
  std::filesystem::create_symlink(Path("elsewhere/missing.txt"), Path("site/dangling.txt"));
  ScriptZip zip = NewZip({{"ZipFile", Path("site.zip")}, {"UsePath", 0}});
  zip.Call("AddFolder", {Path("site")});
  zip.Call("Zip");
  EXPECT_EQ(zip.IsError(), 0) << zip.ErrorReason();
  // Neither the link to a file outside the folder nor the dangling link is stored.
  EXPECT_EQ(Names(List(Path("site.zip"))), std::vector<std::string>{"own.txt"});
}

// A new archive appears whole or not at all; one appended to keeps the entries complete by then.
TEST_F(ZipObjectTest, AnEngineErrorNamesTheArchiveAndLeavesNoPartialOne) {
  MakeArchive("kept.zip", {"old.txt"});
  struct Case {
    const char* name;
    const char* archive;
    int create_new;
    std::vector<std::string> left;  // the archive's entries as List gives them; none: no archive
  };
  const Case cases[] = {
      {"a new archive", "broken.zip", 1, {}},
      {"an archive appended to", "kept.zip", 0, {"a.txt", "old.txt"}},  // the last first
  };
  // Appending keeps old.txt and a.txt, which was added before the failing file; b.txt, after it,
  // is absent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading the process's own memory from offset 0 fails half-way through adding the entry.
    ScriptZip zip = NewZip({{"ZipFile", Path(c.archive)}, {"UsePath", 0}, {"CreateNew", c.create_new}},
                           {folder_.WriteFile("a.txt", "a"), Variant("/proc/self/mem"),
                            folder_.WriteFile("b.txt", "b")});
    zip.Call("Zip");
    EXPECT_EQ(zip.IsError(), 1);
    // The reason starts with the archive path, then adds the engine's detail, whose exact text is
    // not checked.
    const std::string prefix = "Cannot write zip file " + Path(c.archive) + ": ";
    EXPECT_EQ(zip.ErrorReason().rfind(prefix, 0), 0u) << zip.ErrorReason();
    EXPECT_GT(zip.ErrorReason().size(), prefix.size());
    // An empty left list means no archive file may exist at all.
    if (c.left.empty()) {
      EXPECT_FALSE(std::filesystem::exists(Path(c.archive)));
    } else {
      EXPECT_EQ(Names(List(Path(c.archive))), c.left);
    }
  }
  // No temporary file may remain in the folder after either failure.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace quarnix::qelzip
