// QelQuarnixBox as a type browser, a script host and regsvr32 see it: the four interfaces'
// tables, the interfaces each object answers, the collection's errors, and the registration.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "admin_component/admin_test_support.h"
#include "admin_component/identifiers.h"
#include "platform/automation/component_server.h"
#include "platform/automation/create_object.h"
#include "platform/automation/type_info.h"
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

constexpr MemberKind kMethod = MemberKind::kMethod;
constexpr MemberKind kGet = MemberKind::kPropertyGet;

struct ExpectedMember {
  const char* name;
  automation::DISPID dispid;
  MemberKind kind;
  std::vector<VarType> params;
  VarType result;
};

std::vector<VarType> Texts(int count) { return std::vector<VarType>(count, VT_BSTR); }

const std::vector<ExpectedMember> kQuarnixBoxMembers = {
    {"IsError", 1, kGet, {}, VT_I2},
    {"ErrorReason", 2, kGet, {}, VT_BSTR},
    {"Login", 3, kMethod, Texts(1), VT_EMPTY},
    {"ChangePassword", 4, kMethod, Texts(2), VT_EMPTY},
    {"GetRegVal", 5, kMethod, Texts(3), VT_DISPATCH},
    {"ReturnValues", 6, kMethod, Texts(3), VT_VARIANT},
    {"GetAllSectionKeys", 7, kMethod, Texts(2), VT_VARIANT},
    {"SetRegVal", 8, kMethod, Texts(4), VT_EMPTY},
    {"Write", 9, kMethod, {VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I2}, VT_EMPTY},
    {"Insert", 11, kMethod, Texts(4), VT_EMPTY},
    {"ReturnValue", 12, kMethod, Texts(3), VT_DISPATCH},
    {"CreateRegKey", 13, kMethod, Texts(1), VT_EMPTY},
    {"Delete", 14, kMethod, Texts(3), VT_EMPTY},
    {"DeleteSection", 15, kMethod, Texts(2), VT_EMPTY},
    {"DeleteRegKey", 16, kMethod, Texts(1), VT_EMPTY},
    {"ReturnKey", 18, kMethod, Texts(3), VT_DISPATCH},
    {"UniqueFileName", 19, kMethod, {VT_BSTR, VT_I2}, VT_BSTR},
    {"SetServiceStatus", 20, kMethod, Texts(2), VT_EMPTY},
    {"SetServiceStartup", 21, kMethod, Texts(2), VT_EMPTY},
    {"GetServiceStatus", 22, kMethod, Texts(1), VT_DISPATCH},
    {"GetServiceStartup", 23, kMethod, Texts(1), VT_DISPATCH},
    {"ChangePasswordEx", 24, kMethod, Texts(1), VT_EMPTY},
    {"GetRegValEx", 25, kMethod, Texts(3), VT_DISPATCH},
    {"SetRegValEx", 26, kMethod, Texts(4), VT_EMPTY},
    {"GetSMTP", 27, kMethod, Texts(1), VT_DISPATCH},
    {"GetDNS", 28, kMethod, {}, VT_DISPATCH},
    {"VerifySMTP", 29, kMethod, Texts(1), VT_EMPTY},
    {"VerifyDNS", 30, kMethod, {VT_BSTR, VT_I4}, VT_EMPTY},
};

void ExpectInterface(IDispatch* object, const char* name, const Guid& iid,
                     const std::vector<ExpectedMember>& members, const std::vector<std::string>& helps) {
  SCOPED_TRACE(name);
  const automation::InterfaceInfo* info = nullptr;
  ASSERT_EQ(object->GetTypeInfo(&info), S_OK);
  EXPECT_EQ(info->name, name);
  EXPECT_EQ(info->iid, iid);
  ASSERT_EQ(info->members.size(), members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ExpectedMember& want = members[i];
    const automation::MemberInfo& got = info->members[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.dispid, want.dispid);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(std::vector<VarType>(got.signature.params.begin(), got.signature.params.end()), want.params);
    EXPECT_EQ(got.signature.result, want.result);
    EXPECT_EQ(got.help, helps[i]);
    std::u16string lower;
    for (const char c : std::string_view(want.name)) lower += static_cast<char16_t>(std::tolower(c));
    automation::DISPID dispid = 0;
    EXPECT_EQ(object->GetIDsOfNames(lower, &dispid), S_OK);
    EXPECT_EQ(dispid, want.dispid);
  }
}

class InterfacesTest : public testing::AdminFixture {
 protected:
  InterfacesTest() {
    WriteInstallFile("Admin.ini", "[Settings]\r\nInstalled=QelZIP,QelFile\r\n");
    values_ = Call("ReturnValues", {"Admin.ini", "Settings", "Installed"});
    entries_ = Call("GetAllSectionKeys", {"Admin.ini", "Settings"});
    item_ = automation::GetProperty(values_.dispatch(), "Item", {Variant(1)}).value;
    entry_ = automation::GetProperty(entries_.dispatch(), "Item", {Variant(1)}).value;
  }
  Variant values_, entries_, item_, entry_;
};

TEST_F(InterfacesTest, TypeTablesHoldTheDeclaredMembers) {
  std::vector<std::string> helps;
  for (const ExpectedMember& member : kQuarnixBoxMembers) {
    helps.push_back(member.kind == kGet ? "property " + std::string(member.name)
                                        : "method " + std::string(member.name));
  }
  ExpectInterface(box_.get(), "IQuarnixBox", kIidIQuarnixBox, kQuarnixBoxMembers, helps);
  ExpectInterface(item_.dispatch(), "IQBGet", kIidIQBGet, {{"Value", 1, kGet, {}, VT_BSTR}},
                  {"property Value"});
  ExpectInterface(entry_.dispatch(), "IQBGetAllEntries", kIidIQBGetAllEntries,
                  {{"Key", 2, kGet, {}, VT_BSTR}, {"Value", 3, kGet, {}, VT_BSTR}},
                  {"property Key", "property Value"});
  ExpectInterface(values_.dispatch(), "IQBGetAll", kIidIQBGetAll,
                  {{"Count", 0x60020000, kGet, {}, VT_I4},
                   {"Item", 0, kGet, {VT_I4}, VT_VARIANT},
                   {"_NewEnum", -4, kGet, {}, VT_UNKNOWN}},
                  {"Returns number of items in collection.",
                   "Given an index, returns an item in the collection.",
                   "returns an enumerator for the collection."});
}

TEST_F(InterfacesTest, OnlyQuarnixBoxClaimsErrorInformationAndOnlyForItsInterface) {
  ComPtr<ISupportErrorInfo> error_info;
  ASSERT_EQ(box_->QueryInterface(ISupportErrorInfo::kIid, error_info.PutVoid()), S_OK);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(kIidIQuarnixBox), S_OK);
  for (const Guid& other : {kIidIQBGet, kIidIQBGetAll, kIidIQBGetAllEntries, IDispatch::kIid}) {
    EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(other), S_FALSE);
  }
  for (IDispatch* result : {values_.dispatch(), entries_.dispatch(), item_.dispatch(), entry_.dispatch()}) {
    ComPtr<automation::IUnknown> none;
    EXPECT_EQ(result->QueryInterface(ISupportErrorInfo::kIid, none.PutVoid()), automation::E_NOINTERFACE);
  }
}

TEST_F(InterfacesTest, CollectionsAreOneBasedAndRefuseOtherIndexes) {
  EXPECT_EQ(ItemsOf(values_), (std::vector<std::string>{"QelZIP", "QelFile"}));
  EXPECT_EQ(ItemsOf(entries_), (std::vector<std::string>{"Installed=QelZIP,QelFile"}));
  for (int index : {0, 3, -1}) {
    EXPECT_EQ(automation::GetProperty(values_.dispatch(), "Item", {Variant(index)}).hr,
              automation::E_INVALIDARG) << index;
  }
  // Item is the default member: obj(2).
  ComPtr<IDispatch> collection(values_.dispatch());
  Variant second;
  const Variant index(2);
  ASSERT_EQ(collection->Invoke(automation::DISPID_VALUE, automation::DISPATCH_PROPERTYGET, {&index, 1},
                               &second, nullptr),
            S_OK);
  EXPECT_EQ(ValueOf(second), "QelFile");
  std::vector<Variant> items;
  ASSERT_EQ(automation::EnumerateItems(values_.dispatch(), &items), S_OK);
  EXPECT_EQ(items.size(), 2u);
  const Variant empty = Call("ReturnValues", {"Admin.ini", "Settings", "Missing"});
  std::vector<Variant> none;
  ASSERT_EQ(automation::EnumerateItems(empty.dispatch(), &none), S_OK);
  EXPECT_TRUE(none.empty());
  // A result outlives the object that made it.
  box_.Reset();
  EXPECT_EQ(ValueOf(item_), "QelZIP");
}

TEST_F(InterfacesTest, RegistersBothClassesAndTheTypeLibraryAndUnregistersThemAll) {
  using platform::RegistryRoot;
  constexpr RegistryRoot kClassesRoot = RegistryRoot::kClassesRoot;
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
  EXPECT_EQ(platform::RegistryKeyExists(kClassesRoot, box_clsid + "\\Programmable"), 0);
  EXPECT_EQ(value_of(typelib + "\\1.0"), "QelQuarnixBox 1.0 Type Library");

  // A script may create a QBGet itself; it starts empty.
  ComPtr<IDispatch> get;
  ASSERT_EQ(automation::CreateObject("QelQuarnixBox.QBGet", get.Put()), S_OK);
  EXPECT_EQ(ValueOf(Variant(get.get())), "");

  ASSERT_EQ(testing::CallServerExport(automation::kDllUnregisterServerName), S_OK);
  for (const std::string& key : {std::string("QelQuarnixBox.QuarnixBox"), std::string("QelQuarnixBox.QuarnixBox.1"),
                                 std::string("QelQuarnixBox.QBGet"), std::string("QelQuarnixBox.QBGet.1"),
                                 box_clsid, get_clsid, typelib}) {
    EXPECT_NE(platform::RegistryKeyExists(kClassesRoot, key), 0) << key;
  }
}

}  // namespace
}  // namespace quarnix::admin
