// QelQuarnixBox as a type browser, a script host and regsvr32 see it: the four interfaces'
// tables, the interfaces each object answers, the collection's errors, and the registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin_component/testing/admin_fixture.h"
#include "admin_component/identifiers.h"
#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/testing/expect_interface.h"
#include "platform/registry/registry.h"

namespace quarnix::admin {
namespace {

using automation::ComPtr;
using automation::Guid;
using automation::IDispatch;
using automation::ISupportErrorInfo;
using automation::MemberKind;
using automation::S_FALSE;
using automation::S_OK;
using automation::Variant;
using automation::VarType;
using automation::VT_BSTR;
using automation::VT_DISPATCH;
using automation::VT_EMPTY;
using automation::VT_I2;
using automation::VT_I4;
using automation::VT_UNKNOWN;
using automation::VT_VARIANT;

// Short names for the two member kinds so each table row below fits on one line.
constexpr MemberKind kMethod = MemberKind::kMethod;
constexpr MemberKind kGet = MemberKind::kPropertyGet;

using automation::ExpectedInterface;
using automation::ExpectInterface;

// A parameter list of `count` text arguments; for example, Texts(3) gives {VT_BSTR, VT_BSTR,
// VT_BSTR}.
std::vector<VarType> Texts(int count) { return std::vector<VarType>(count, VT_BSTR); }

// Each row gives name, dispatch id, kind, parameter types, return type and help string. Ids 10 and
// 17 have no row. Write ends with a VT_I2, and UniqueFileName takes (text, VT_I2) and returns
// text.
const ExpectedInterface kIQuarnixBoxExpected{
    "IQuarnixBox", kIidIQuarnixBox, "IQuarnixBox Interface",
    {
        {"IsError", 1, kGet, {}, VT_I2, "property IsError"},
        {"ErrorReason", 2, kGet, {}, VT_BSTR, "property ErrorReason"},
        {"Login", 3, kMethod, Texts(1), VT_EMPTY, "method Login"},
        {"ChangePassword", 4, kMethod, Texts(2), VT_EMPTY, "method ChangePassword"},
        {"GetRegVal", 5, kMethod, Texts(3), VT_DISPATCH, "method GetRegVal"},
        {"ReturnValues", 6, kMethod, Texts(3), VT_VARIANT, "method ReturnValues"},
        {"GetAllSectionKeys", 7, kMethod, Texts(2), VT_VARIANT, "method GetAllSectionKeys"},
        {"SetRegVal", 8, kMethod, Texts(4), VT_EMPTY, "method SetRegVal"},
        {"Write", 9, kMethod, {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I2}, VT_EMPTY, "method Write"},
        {"Insert", 11, kMethod, Texts(4), VT_EMPTY, "method Insert"},
        {"ReturnValue", 12, kMethod, Texts(3), VT_DISPATCH, "method ReturnValue"},
        {"CreateRegKey", 13, kMethod, Texts(1), VT_EMPTY, "method CreateRegKey"},
        {"Delete", 14, kMethod, Texts(3), VT_EMPTY, "method Delete"},
        {"DeleteSection", 15, kMethod, Texts(2), VT_EMPTY, "method DeleteSection"},
        {"DeleteRegKey", 16, kMethod, Texts(1), VT_EMPTY, "method DeleteRegKey"},
        {"ReturnKey", 18, kMethod, Texts(3), VT_DISPATCH, "method ReturnKey"},
        {"UniqueFileName", 19, kMethod, {VT_BSTR, VT_I2}, VT_BSTR, "method UniqueFileName"},
        {"SetServiceStatus", 20, kMethod, Texts(2), VT_EMPTY, "method SetServiceStatus"},
        {"SetServiceStartup", 21, kMethod, Texts(2), VT_EMPTY, "method SetServiceStartup"},
        {"GetServiceStatus", 22, kMethod, Texts(1), VT_DISPATCH, "method GetServiceStatus"},
        {"GetServiceStartup", 23, kMethod, Texts(1), VT_DISPATCH, "method GetServiceStartup"},
        {"ChangePasswordEx", 24, kMethod, Texts(1), VT_EMPTY, "method ChangePasswordEx"},
        {"GetRegValEx", 25, kMethod, Texts(3), VT_DISPATCH, "method GetRegValEx"},
        {"SetRegValEx", 26, kMethod, Texts(4), VT_EMPTY, "method SetRegValEx"},
        {"GetSMTP", 27, kMethod, Texts(1), VT_DISPATCH, "method GetSMTP"},
        {"GetDNS", 28, kMethod, {}, VT_DISPATCH, "method GetDNS"},
        {"VerifySMTP", 29, kMethod, Texts(1), VT_EMPTY, "method VerifySMTP"},
        {"VerifyDNS", 30, kMethod, {VT_BSTR, VT_I4}, VT_EMPTY, "method VerifyDNS"},
    }};

// The table the fixture's `item_` is checked against: one read-only Value.
const ExpectedInterface kIQBGetExpected{
    "IQBGet", kIidIQBGet, "IQBGet Interface", {{"Value", 1, kGet, {}, VT_BSTR, "property Value"}}};

// The table `entry_` is checked against. Key and Value sit at ids 2 and 3, with no member at id 1.
const ExpectedInterface kIQBGetAllEntriesExpected{
    "IQBGetAllEntries", kIidIQBGetAllEntries, "IQBGetAllEntries Interface",
    {{"Key", 2, kGet, {}, VT_BSTR, "property Key"}, {"Value", 3, kGet, {}, VT_BSTR, "property Value"}}};

// Item at id 0 is the default member that the collection test invokes through DISPID_VALUE.
// _NewEnum at -4 is the id EnumerateItems enumerates through.
const ExpectedInterface kIQBGetAllExpected{
    "IQBGetAll", kIidIQBGetAll, "IQBGetAll Interface",
    {{"Count", 0x60020000, kGet, {}, VT_I4, "Returns number of items in collection."},
     {"Item", 0, kGet, {VT_I4}, VT_VARIANT, "Given an index, returns an item in the collection."},
     {"_NewEnum", -4, kGet, {}, VT_UNKNOWN, "returns an enumerator for the collection."}}};

class InterfacesTest : public testing::AdminFixture {
 protected:
  InterfacesTest() {
    // One section whose value is a comma list, so ReturnValues gives two items and
    // GetAllSectionKeys gives one whole line.
    WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP,QelFile\r\n");
    values_ = Call("ReturnValues", {"Admin.ini", "Settings", "Installed"});
    entries_ = Call("GetAllSectionKeys", {"Admin.ini", "Settings"});
    // Index 1 is the first item, since the collections count from 1.
    item_ = automation::GetProperty(values_.dispatch(), "Item", {Variant(1)}).value;
    entry_ = automation::GetProperty(entries_.dispatch(), "Item", {Variant(1)}).value;
  }
  // Held by the fixture so each result stays alive after `box_` is reset.
  Variant values_, entries_, item_, entry_;
};

TEST_F(InterfacesTest, TypeTablesHoldTheDeclaredMembers) {
  ExpectInterface(box_.get(), kIQuarnixBoxExpected);
  ExpectInterface(item_.dispatch(), kIQBGetExpected);
  ExpectInterface(entry_.dispatch(), kIQBGetAllEntriesExpected);
  ExpectInterface(values_.dispatch(), kIQBGetAllExpected);
}

// The box answers ISupportErrorInfo, yet reports error information only for its own interface.
// None of the result objects answers ISupportErrorInfo at all.
TEST_F(InterfacesTest, OnlyQuarnixBoxClaimsErrorInformationAndOnlyForItsInterface) {
  ComPtr<ISupportErrorInfo> error_info;
  ASSERT_EQ(box_->QueryInterface(ISupportErrorInfo::kIid, error_info.PutVoid()), S_OK);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(kIidIQuarnixBox), S_OK);
  // IDispatch itself also gets S_FALSE, even though the box is reached through it.
  for (const Guid& other : {kIidIQBGet, kIidIQBGetAll, kIidIQBGetAllEntries, IDispatch::kIid}) {
    EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(other), S_FALSE);
  }
  for (IDispatch* result : {values_.dispatch(), entries_.dispatch(), item_.dispatch(), entry_.dispatch()}) {
    ComPtr<automation::IUnknown> none;
    EXPECT_EQ(result->QueryInterface(ISupportErrorInfo::kIid, none.PutVoid()), automation::E_NOINTERFACE);
  }
}

TEST_F(InterfacesTest, CollectionsAreOneBasedAndRefuseOtherIndexes) {
  // ReturnValues splits the value at its commas, whereas GetAllSectionKeys gives the "key=value"
  // line unsplit.
  EXPECT_EQ(ItemsOf(values_), (std::vector<std::string>{"QelZIP", "QelFile"}));
  EXPECT_EQ(ItemsOf(entries_), (std::vector<std::string>{"Installed=QelZIP,QelFile"}));
  // 0 is below the first index, 3 is past two items, and -1 is negative; each is refused with
  // E_INVALIDARG.
  for (int index : {0, 3, -1}) {
    EXPECT_EQ(automation::GetProperty(values_.dispatch(), "Item", {Variant(index)}).hr,
              automation::E_INVALIDARG) << index;
  }
  // Item is the default member: obj(2).
  ComPtr<IDispatch> collection(values_.dispatch());
  Variant second;
  const Variant index(2);
  // A property-get on DISPID_VALUE is what a script's obj(2) reaches. Index 2 gives the second
  // item.
  ASSERT_EQ(collection->Invoke(automation::DISPID_VALUE, automation::DISPATCH_PROPERTYGET, {&index, 1},
                               &second, nullptr),
            S_OK);
  EXPECT_EQ(ValueOf(second), "QelFile");
  std::vector<Variant> items;
  // Walks the collection through _NewEnum.
  ASSERT_EQ(automation::EnumerateItems(values_.dispatch(), &items), S_OK);
  EXPECT_EQ(items.size(), 2u);
  // A key the section lacks gives a collection that still enumerates with S_OK, just with no
  // items.
  const Variant empty = Call("ReturnValues", {"Admin.ini", "Settings", "Missing"});
  std::vector<Variant> none;
  ASSERT_EQ(automation::EnumerateItems(empty.dispatch(), &none), S_OK);
  EXPECT_TRUE(none.empty());
  // A result outlives the object that made it.
  box_.Reset();
  // The item still reads after the box is released.
  EXPECT_EQ(ValueOf(item_), "QelZIP");
}

TEST_F(InterfacesTest, RegistersBothClassesAndTheTypeLibraryAndUnregistersThemAll) {
  using platform::RegistryRoot;
  constexpr RegistryRoot kClassesRoot = RegistryRoot::kClassesRoot;
  // Reads a named value, or the key's default value when `name` is "". Any nonzero status becomes
  // "<missing>", so an absent key fails the comparison with that text.
  auto value_of = [](const std::string& key, const char* name = "") {
    platform::RegistryValue value;
    if (platform::RegistryQueryValue(kClassesRoot, key, name, &value) != 0) return std::string("<missing>");
    return platform::TextOfStringData(value.data);
  };
  const std::string box_clsid = "CLSID\\" + automation::GuidToString(kClsidQuarnixBox);
  const std::string get_clsid = "CLSID\\" + automation::GuidToString(kClsidQBGet);
  const std::string typelib = "TypeLib\\" + automation::GuidToString(kLibidQelQuarnixBoxLib);
  EXPECT_EQ(value_of("QelQuarnixBox.QuarnixBox"), "QuarnixBox Class");
  EXPECT_EQ(value_of("QelQuarnixBox.QuarnixBox\\CurVer"), "QelQuarnixBox.QuarnixBox.1");
  EXPECT_EQ(value_of("QelQuarnixBox.QBGet.1"), "QBGet Class");
  EXPECT_EQ(value_of(box_clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(value_of(get_clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(value_of(get_clsid + "\\TypeLib"), automation::GuidToString(kLibidQelQuarnixBoxLib));
  // 0 from RegistryKeyExists means the key is there, matching the loop after unregistering, which
  // expects nonzero for removed keys.
  EXPECT_EQ(platform::RegistryKeyExists(kClassesRoot, box_clsid + "\\Programmable"), 0);
  EXPECT_EQ(value_of(typelib + "\\1.0"), "QelQuarnixBox 1.0 Type Library");

  // A script may create a QBGet itself; it starts empty.
  ComPtr<IDispatch> get;
  // Created by its version-independent ProgID, without going through the box.
  ASSERT_EQ(automation::CreateObject("QelQuarnixBox.QBGet", get.Put()), S_OK);
  EXPECT_EQ(ValueOf(Variant(get.get())), "");

  // Calls the server's DllUnregisterServer export.
  ASSERT_EQ(testing::CallServerExport(automation::kDllUnregisterServerName), S_OK);
  // Both ProgIDs of each class, versioned and not, both CLSIDs and the type library must all be
  // gone.
  for (const std::string& key : {std::string("QelQuarnixBox.QuarnixBox"), std::string("QelQuarnixBox.QuarnixBox.1"),
                                 std::string("QelQuarnixBox.QBGet"), std::string("QelQuarnixBox.QBGet.1"),
                                 box_clsid, get_clsid, typelib}) {
    EXPECT_NE(platform::RegistryKeyExists(kClassesRoot, key), 0) << key;
  }
}

}  // namespace
}  // namespace quarnix::admin
