// The three interfaces as a script host and a type browser see them: member names, DISPIDs,
// kinds, value types and help strings from the objects' own type tables, the interfaces each
// object answers, and error information claimed for its own interface only.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/testing/expect_interface.h"
#include "platform/automation/variant_collection.h"
#include "platform/testing/test_registry.h"
#include "zip_component/identifiers.h"
#include "zip_component/testing/script_zip.h"
#include "zip_engine/test_archive.h"

namespace quarnix::qelzip {
namespace {

using automation::ComPtr;
using automation::ExpectedInterface;
using automation::ExpectInterface;
using automation::Guid;
using automation::IDispatch;
using automation::InterfaceInfo;
using automation::ISupportErrorInfo;
using automation::MemberKind;
using automation::S_FALSE;
using automation::S_OK;
using automation::Variant;
using automation::VarType;

constexpr MemberKind kMethod = MemberKind::kMethod;
constexpr MemberKind kGet = MemberKind::kPropertyGet;
constexpr MemberKind kPut = MemberKind::kPropertyPut;

// Each row gives name, DISPID, kind, argument types, result type and help string. The DISPIDs have
// gaps (2 to 5, 10, 11, 18, 19), so renumbering any member to close them fails this table.
const ExpectedInterface kIZip{
    "IZIP", kIidIZip, "IZIP Interface",
    {
        {"CreateNew", 1, kPut, {automation::VT_I4}, automation::VT_EMPTY, "property CreateNew"},
        {"ZipFile", 6, kPut, {automation::VT_BSTR}, automation::VT_EMPTY, "property ZipFile"},
        {"Zip", 7, kMethod, {}, automation::VT_EMPTY, "method Zip"},
        {"IsError", 8, kGet, {}, automation::VT_I2, "property IsError"},
        {"ErrorReason", 9, kGet, {}, automation::VT_BSTR, "property ErrorReason"},
        {"UsePath", 12, kPut, {automation::VT_I4}, automation::VT_EMPTY, "property UsePath"},
        {"AddFolder", 13, kMethod, {automation::VT_BSTR}, automation::VT_EMPTY, "method AddFolder"},
        {"UnZip", 14, kMethod, {}, automation::VT_VARIANT, "method UnZip"},
        {"TargetPath", 15, kPut, {automation::VT_BSTR}, automation::VT_EMPTY, "property TargetPath"},
        {"List", 16, kMethod, {}, automation::VT_VARIANT, "method List"},
        {"Extract", 17, kMethod, {}, automation::VT_EMPTY, "method Extract"},
        {"Delete", 20, kMethod, {}, automation::VT_EMPTY, "method Delete"},
        {"Add", 21, kMethod, {automation::VT_BSTR}, automation::VT_EMPTY, "method Add"},
        {"SubFolders", 22, kPut, {automation::VT_I4}, automation::VT_EMPTY, "property SubFolders"},
        {"NameConflict", 23, kPut, {automation::VT_BSTR}, automation::VT_EMPTY,
         "property NameConflict"},
        {"Password", 24, kPut, {automation::VT_BSTR}, automation::VT_EMPTY, "property Password"},
    }};

// Count's DISPID 0x60020000 is checked against kDispidCount below. Item at DISPID 0 makes it the
// default member, and _NewEnum uses -4, the standard enumerator DISPID.
const ExpectedInterface kIUnZip{
    "IUnZip", kIidIUnZip, "IUnZip Interface",
    {
        {"Count", 0x60020000, kGet, {}, automation::VT_I4, "Returns number of items in collection."},
        {"Item", 0, kGet, {automation::VT_I4}, automation::VT_VARIANT,
         "Given an index, returns an item in the collection."},
        {"_NewEnum", -4, kGet, {}, automation::VT_UNKNOWN, "returns an enumerator for the collection."},
    }};

const ExpectedInterface kIUnZipEntries{
    "IUnZipEntries", kIidIUnZipEntries, "IUnZipEntries Interface",
    {
        {"Name", 1, kGet, {}, automation::VT_BSTR, "property Name"},
        {"Type", 2, kGet, {}, automation::VT_BSTR, "property Type"},
        {"Size", 3, kGet, {}, automation::VT_I4, "property Size"},
        {"SavedName", 4, kGet, {}, automation::VT_BSTR, "property SavedName"},
        {"PasswordRequired", 5, kGet, {}, automation::VT_BSTR, "property PasswordRequired"},
    }};

class ZipInterfacesTest : public ::testing::Test {
 protected:
  // The registration result is asserted first, so a failed DllRegisterServer stops the test. A
  // one-entry archive is then listed and its first item kept, which gives one live object of each
  // of the three interfaces.
  void SetUp() override {
    ASSERT_EQ(registered_, S_OK);
    const std::string archive =
        folder_.WriteFile("one.zip", zip::testing::BuildArchive({{"a.txt", "alpha"}}));
    zip_.Put("ZipFile", archive);
    list_ = zip_.Call("List").value;
    ASSERT_NE(list_.dispatch(), nullptr) << zip_.ErrorReason();
    // Item is 1-based, so index 1 is the first and only item.
    item_ = automation::GetProperty(list_.dispatch(), "Item", {Variant(1)}).value;
    ASSERT_NE(item_.dispatch(), nullptr);
  }

  quarnix::testing::TempFolder folder_;
  quarnix::testing::TestRegistry registry_{folder_};
  // Members initialise in declaration order: the test registry exists before registration runs,
  // and registration runs before zip_ is constructed.
  const automation::HRESULT registered_ = testing::CallServerExport("DllRegisterServer");
  testing::ScriptZip zip_;
  Variant list_;
  Variant item_;
};

TEST_F(ZipInterfacesTest, TypeTablesHoldTheDeclaredMembers) {
  ExpectInterface(zip_.get(), kIZip);
  ExpectInterface(list_.dispatch(), kIUnZip);
  ExpectInterface(item_.dispatch(), kIUnZipEntries);
  // 1610743808 is 0x60020000 in decimal, which ties the collection's Count row to the shared
  // constant.
  EXPECT_EQ(automation::kDispidCount, 1610743808);
}

// Each member exists in one direction only. Reading a put-only property or writing a get-only one
// gives DISP_E_MEMBERNOTFOUND, on all three objects.
TEST_F(ZipInterfacesTest, WriteOnlyAndReadOnlyMembersRefuseTheOtherDirection) {
  EXPECT_EQ(automation::GetProperty(zip_.get(), "ZipFile").hr, automation::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(zip_.Put("IsError", Variant(std::int16_t{1})), automation::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(automation::PutProperty(item_.dispatch(), "Name", Variant("x")),
            automation::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(automation::PutProperty(list_.dispatch(), "Count", Variant(2)),
            automation::DISP_E_MEMBERNOTFOUND);
}

TEST_F(ZipInterfacesTest, EachObjectAnswersItsInterfacesAndClaimsErrorInfoForItsOwn) {
  struct Case {
    const char* name;
    IDispatch* object;
    Guid own;
  };
  const Case cases[] = {{"ZIP", zip_.get(), kIidIZip},
                        {"UnZip", list_.dispatch(), kIidIUnZip},
                        {"UnZipEntries", item_.dispatch(), kIidIUnZipEntries}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each object must answer IUnknown, IDispatch and its own IID, and must refuse IEnumVARIANT.
    for (const Guid& iid : {automation::IUnknown::kIid, IDispatch::kIid, c.own}) {
      ComPtr<automation::IUnknown> answered;
      EXPECT_EQ(c.object->QueryInterface(iid, answered.PutVoid()), S_OK);
    }
    ComPtr<automation::IUnknown> none;
    EXPECT_EQ(c.object->QueryInterface(automation::IEnumVARIANT::kIid, none.PutVoid()),
              automation::E_NOINTERFACE);
    ComPtr<ISupportErrorInfo> error_info;
    ASSERT_EQ(c.object->QueryInterface(ISupportErrorInfo::kIid, error_info.PutVoid()), S_OK);
    // ISupportErrorInfo returns S_OK only for the object's own IID; IDispatch and the other two
    // component interfaces get S_FALSE.
    EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(c.own), S_OK);
    EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IDispatch::kIid), S_FALSE);
    for (const Guid& other : {kIidIZip, kIidIUnZip, kIidIUnZipEntries}) {
      if (other != c.own) {
        EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(other), S_FALSE);
      }
    }
  }
}

}  // namespace
}  // namespace quarnix::qelzip
