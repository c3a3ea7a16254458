/*
 * Tests the dispatch layer through test_component::Widget and the collections its Items method
 * returns. The tests cover name lookup, argument conversion, dispatch statuses, QueryInterface
 * identity, module counts, enumeration and the class factory. The fixture records the module count
 * before it creates the widget, and TearDown checks that the count is back, so a leaked reference
 * fails the test. CollectionTest adds an Items(3) collection, which it releases before that check.
 */
#include "platform/automation/dispatch_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/automation/module.h"
#include "platform/automation/script_call.h"
#include "platform/automation/test_component.h"
#include "platform/automation/variant_collection.h"

namespace quarnix::automation {
namespace {

using test_component::kClsidWidget;
using test_component::kIidIWidget;
using test_component::kServer;

class DispatchObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count is taken before the widget exists, so objects from other tests do not affect the
    // comparison.
    baseline_ = ModuleCount();
    ASSERT_EQ(CreateInstanceOf<test_component::Widget>(IDispatch::kIid, widget_.PutVoid()),
              S_OK);
  }
  // Every object made during the test is gone once the test drops its references.
  void TearDown() override {
    // Only after this release can the count match; anything the widget handed out must be gone by
    // then.
    widget_.Reset();
    EXPECT_EQ(ModuleCount(), baseline_);
  }

  long baseline_ = 0;
  ComPtr<IDispatch> widget_;
};

TEST_F(DispatchObjectTest, NamesAnswerInAnyLetterCase) {
  for (const char* name : {"Join", "join", "JOIN", "jOiN"}) {
    // With "ab", "c" and 2, the expected result is the joined text twice, "abcabc".
    const CallResult r = CallMethod(widget_.get(), name, {"ab", "c", std::int16_t{2}});
    EXPECT_EQ(r.hr, S_OK) << name;
    EXPECT_EQ(r.value.ToDisplayText(), "abcabc") << name;
  }
  DISPID dispid = 0;
  // The direct call takes a UTF-16 name and shows the DISPID the table gives Version.
  EXPECT_EQ(widget_->GetIDsOfNames(u"vErSiOn", &dispid), S_OK);
  EXPECT_EQ(dispid, 5);
  // A name that merely starts with a member's name does not match, and the out DISPID is set to
  // DISPID_UNKNOWN.
  EXPECT_EQ(widget_->GetIDsOfNames(u"Versions", &dispid), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(dispid, DISPID_UNKNOWN);
}

TEST_F(DispatchObjectTest, StringPropertyKeepsNullApartFromEmpty) {
  // A new widget's Title starts as the null string.
  EXPECT_TRUE(GetProperty(widget_.get(), "TitleIsNull").value.boolean());
  // Empty text is a value of its own, not null.
  ASSERT_EQ(PutProperty(widget_.get(), "Title", ""), S_OK);
  EXPECT_FALSE(GetProperty(widget_.get(), "TitleIsNull").value.boolean());
  ASSERT_EQ(PutProperty(widget_.get(), "Title", Variant(Bstr())), S_OK);
  EXPECT_TRUE(GetProperty(widget_.get(), "TitleIsNull").value.boolean());
  // An unset script variable arrives as the null string.
  ASSERT_EQ(PutProperty(widget_.get(), "Title", "x"), S_OK);
  ASSERT_EQ(PutProperty(widget_.get(), "Title", Variant()), S_OK);
  EXPECT_TRUE(GetProperty(widget_.get(), "TitleIsNull").value.boolean());
  // Non-ASCII text comes back unchanged as VT_BSTR, read here under a lower-case name.
  ASSERT_EQ(PutProperty(widget_.get(), "Title", "Grüße"), S_OK);
  const CallResult title = GetProperty(widget_.get(), "title");
  EXPECT_EQ(title.value.type(), VT_BSTR);
  EXPECT_EQ(title.value.ToDisplayText(), "Grüße");
}

TEST_F(DispatchObjectTest, IntegerPropertyTakesWhatAScriptPasses) {
  struct Case {
    const char* name;
    Variant value;
    HRESULT hr;
    const char* read_back;
  };
  // Each put is followed by a read. A refused put keeps the previous value, so after the boolean
  // case stores True (-1), every rejected case still reads -1. The text 3000000000 is beyond the
  // I4 range, so it overflows rather than mismatches.
  const Case kCases[] = {
      {"I4", Variant(7), S_OK, "7"},
      {"I2", Variant(std::int16_t{-3}), S_OK, "-3"},
      {"numeric text", Variant("12"), S_OK, "12"},
      {"boolean", Variant(true), S_OK, "-1"},
      {"word", Variant("twelve"), DISP_E_TYPEMISMATCH, "-1"},
      {"Null", Variant::Null(), DISP_E_TYPEMISMATCH, "-1"},
      {"too large", Variant("3000000000"), DISP_E_OVERFLOW, "-1"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(PutProperty(widget_.get(), "Size", c.value), c.hr) << c.name;
    const CallResult r = GetProperty(widget_.get(), "Size");
    EXPECT_EQ(r.value.type(), VT_I4) << c.name;
    EXPECT_EQ(r.value.ToDisplayText(), c.read_back) << c.name;
  }
}

TEST_F(DispatchObjectTest, CallErrorsAreTheDispatchStatuses) {
  struct Case {
    const char* name;
    const char* member;
    std::uint16_t flags;
    std::vector<Variant> args;
    HRESULT hr;
  };
  // Script hosts make plain calls with METHOD and GET both set.
  const std::uint16_t kCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  // "unknown name" fails in the name lookup before Invoke is reached. "put on read-only" finds no
  // put member under Version's DISPID, so it reports member-not-found rather than a count error. A
  // method called with GET alone is not found either.
  const Case kCases[] = {
      {"too few arguments", "Join", kCall, {"a", "b"}, DISP_E_BADPARAMCOUNT},
      {"too many arguments", "Join", kCall, {"a", "b", 1, 2}, DISP_E_BADPARAMCOUNT},
      {"argument to a plain get", "Version", DISPATCH_PROPERTYGET, {1}, DISP_E_BADPARAMCOUNT},
      {"wrong type", "Join", kCall, {"a", "b", "x"}, DISP_E_TYPEMISMATCH},
      {"object for text", "Join", kCall, {Variant::Nothing(), "b", 1}, DISP_E_TYPEMISMATCH},
      {"omitted argument", "Join", kCall, {"a", Variant::Missing(), 1}, DISP_E_PARAMNOTOPTIONAL},
      {"unknown name", "Unzip", kCall, {}, DISP_E_UNKNOWNNAME},
      {"put on read-only", "Version", DISPATCH_PROPERTYPUT, {"2.0"}, DISP_E_MEMBERNOTFOUND},
      {"method as property get", "Join", DISPATCH_PROPERTYGET, {"a", "b", 1},
       DISP_E_MEMBERNOTFOUND},
      {"method refuses", "Join", kCall, {"a", "b", -1}, E_INVALIDARG},
  };
  for (const Case& c : kCases) {
    const CallResult r = InvokeByName(widget_.get(), c.member, c.flags, c.args);
    EXPECT_EQ(r.hr, c.hr) << c.name;
    // A failed call returns no value.
    EXPECT_EQ(r.value.type(), VT_EMPTY) << c.name;
  }
  // The value is seeded with 99 to show that Invoke wrote the index. The arguments are those of
  // the "wrong type" case, sent straight to DISPID 4.
  std::uint32_t arg_error = 99;
  const Variant args[] = {"a", "b", "x"};
  EXPECT_EQ(widget_->Invoke(4, kCall, args, nullptr, &arg_error), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(arg_error, 2u);
  // A DISPID absent from the table is not found, and null result and arg_error pointers are both
  // accepted.
  EXPECT_EQ(widget_->Invoke(99, kCall, {}, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST_F(DispatchObjectTest, VariantArgumentsPassAsTheyCome) {
  // Each kind of value comes back from Echo with the same type, text pointer and object pointer.
  for (const Variant& value : {Variant(), Variant::Null(), Variant(Bstr()), Variant(5),
                               Variant(static_cast<IDispatch*>(widget_.get()))}) {
    const CallResult r = CallMethod(widget_.get(), "Echo", {value});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.type(), value.type());
    EXPECT_EQ(r.value.bstr(), value.bstr());
    EXPECT_EQ(r.value.dispatch(), value.dispatch());
  }
}

TEST_F(DispatchObjectTest, QueryInterfaceAnswersItsOwnInterfacesOnly) {
  struct Case {
    const char* name;
    Guid iid;
    HRESULT hr;
  };
  const Case kCases[] = {
      {"IUnknown", IUnknown::kIid, S_OK},
      {"IDispatch", IDispatch::kIid, S_OK},
      {"its dual interface", kIidIWidget, S_OK},
      {"ISupportErrorInfo", ISupportErrorInfo::kIid, S_OK},
      {"IEnumVARIANT", IEnumVARIANT::kIid, E_NOINTERFACE},
      {"IClassFactory", IClassFactory::kIid, E_NOINTERFACE},
      {"another class", kClsidWidget, E_NOINTERFACE},
  };
  for (const Case& c : kCases) {
    // The pointer is seeded non-null so the test sees that a refusal clears *out.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(widget_->QueryInterface(c.iid, &out), c.hr) << c.name;
    if (c.hr == S_OK) {
      ASSERT_NE(out, nullptr) << c.name;
      // Each successful query added a reference, which must be dropped for TearDown's count to
      // match.
      static_cast<IUnknown*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr) << c.name;
    }
  }
  EXPECT_EQ(widget_->QueryInterface(IDispatch::kIid, nullptr), E_POINTER);

  // One identity: every route to IUnknown gives the same pointer.
  ComPtr<IUnknown> first;
  ComPtr<IUnknown> second;
  ComPtr<ISupportErrorInfo> error_info;
  ASSERT_EQ(widget_.As(&first), S_OK);
  ASSERT_EQ(widget_.As(&error_info), S_OK);
  ASSERT_EQ(error_info.As(&second), S_OK);
  EXPECT_EQ(first.get(), second.get());
  // Error information is claimed only for the widget's own dual interface; plain IDispatch gets
  // S_FALSE.
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(kIidIWidget), S_OK);
  EXPECT_EQ(error_info->InterfaceSupportsErrorInfo(IDispatch::kIid), S_FALSE);
}

TEST_F(DispatchObjectTest, ReferenceCountsReachZero) {
  // The one live widget keeps the count above the baseline, so the library answers that it cannot
  // unload.
  EXPECT_EQ(ModuleCount(), baseline_ + 1);
  EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
  // AddRef and Release return the new count, and the fixture holds the only reference.
  EXPECT_EQ(widget_->AddRef(), 2u);
  EXPECT_EQ(widget_->Release(), 1u);
  {
    const CallResult items = CallMethod(widget_.get(), "Items", {3});
    ASSERT_EQ(items.hr, S_OK);
    // The collection and its three entries.
    EXPECT_EQ(ModuleCount(), baseline_ + 5);
  }
  EXPECT_EQ(ModuleCount(), baseline_ + 1);
}

// members[5] is Join in the widget's table.
TEST(TypeInfoTest, TableCarriesHelpStrings) {
  ComPtr<IDispatch> widget;
  ASSERT_EQ(CreateInstanceOf<test_component::Widget>(IDispatch::kIid, widget.PutVoid()), S_OK);
  const InterfaceInfo* info = nullptr;
  ASSERT_EQ(widget->GetTypeInfo(&info), S_OK);
  EXPECT_EQ(info->name, "IWidget");
  EXPECT_EQ(info->help, "IWidget Interface");
  EXPECT_EQ(info->members[5].help, "method Join");
  EXPECT_EQ(info->members[5].signature.params.size(), 3u);
  EXPECT_EQ(info->members[5].signature.params[2], VT_I2);
  EXPECT_EQ(info->members[5].signature.result, VT_BSTR);
}

class CollectionTest : public DispatchObjectTest {
 protected:
  void SetUp() override {
    DispatchObjectTest::SetUp();
    const CallResult r = CallMethod(widget_.get(), "Items", {3});
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.value.type(), VT_DISPATCH);
    items_ = ComPtr<IDispatch>(r.value.dispatch());
  }
  void TearDown() override {
    // The collection is released before the base TearDown compares counts.
    items_.Reset();
    DispatchObjectTest::TearDown();
  }
  static std::string NameOf(const Variant& entry) {
    return GetProperty(entry.dispatch(), "Name").value.ToDisplayText();
  }

  ComPtr<IDispatch> items_;
};

TEST_F(CollectionTest, ItemIsTheDefaultMemberAndOneBased) {
  EXPECT_EQ(GetProperty(items_.get(), "Count").value.i4(), 3);
  Variant entry;
  const Variant one[] = {1};
  // DISPID_VALUE reaches Item, the default member, and index 1 is the first entry.
  ASSERT_EQ(items_->Invoke(DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, one, &entry,
                           nullptr),
            S_OK);
  EXPECT_EQ(NameOf(entry), "item1");
  // The name matches in any case, and the text "3" converts to an index.
  EXPECT_EQ(NameOf(CallMethod(items_.get(), "item", {"3"}).value), "item3");
  // Indexes are one-based, so 0, 4 and -1 all fall outside three entries.
  for (int index : {0, 4, -1}) {
    const CallResult r = CallMethod(items_.get(), "Item", {index});
    EXPECT_EQ(r.hr, E_INVALIDARG) << index;
    EXPECT_EQ(r.value.type(), VT_EMPTY) << index;
  }
}

TEST_F(CollectionTest, EnumeratorWalksCopiesOfTheItems) {
  std::vector<Variant> items;
  ASSERT_EQ(EnumerateItems(items_.get(), &items), S_OK);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(NameOf(items[0]), "item1");
  EXPECT_EQ(NameOf(items[2]), "item3");

  Variant value;
  ASSERT_EQ(items_->Invoke(DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, &value, nullptr), S_OK);
  ASSERT_EQ(value.type(), VT_UNKNOWN);
  ComPtr<IEnumVARIANT> enumerator;
  ASSERT_EQ(ComPtr<IUnknown>(value.unknown()).As(&enumerator), S_OK);

  Variant batch[4];
  std::uint32_t fetched = 0;
  // After Skip(1) the position is the second item, and the clone starts there too.
  EXPECT_EQ(enumerator->Skip(1), S_OK);
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(enumerator->Clone(clone.Put()), S_OK);
  // A request for four items with two left gives S_FALSE and fetched 2.
  EXPECT_EQ(enumerator->Next(4, batch, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(NameOf(batch[0]), "item2");
  // At the end, Next fetches nothing, and Skip reports S_FALSE.
  EXPECT_EQ(enumerator->Next(1, batch, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(enumerator->Skip(1), S_FALSE);
  // The clone kept its own position.
  EXPECT_EQ(clone->Next(1, batch, nullptr), S_OK);
  EXPECT_EQ(NameOf(batch[0]), "item2");
  EXPECT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Next(1, batch, &fetched), S_OK);
  EXPECT_EQ(NameOf(batch[0]), "item1");
  // A request for more than one item needs a fetched pointer.
  EXPECT_EQ(enumerator->Next(2, batch, nullptr), E_POINTER);
}

TEST_F(CollectionTest, NullOutPointersAreRefused) {
  // A caller of the dual interface passes its own out-pointers; a null one must not be written.
  auto* collection = static_cast<VariantCollection*>(items_.get());
  EXPECT_EQ(collection->Count(nullptr), E_POINTER);
  EXPECT_EQ(collection->Item(1, nullptr), E_POINTER);
  // The out-pointer is checked before the index, so even the invalid index 0 gives E_POINTER.
  EXPECT_EQ(collection->Item(0, nullptr), E_POINTER);
  EXPECT_EQ(collection->NewEnum(nullptr), E_POINTER);
}

TEST_F(CollectionTest, EmptyAndNothingResults) {
  // A count of 0 gives an empty collection, not an error.
  const CallResult empty = CallMethod(widget_.get(), "Items", {0});
  EXPECT_EQ(GetProperty(empty.value.dispatch(), "Count").value.i4(), 0);
  std::vector<Variant> items;
  EXPECT_EQ(EnumerateItems(empty.value.dispatch(), &items), S_OK);
  EXPECT_TRUE(items.empty());
  // A negative count yields Nothing: S_OK with a VT_DISPATCH that holds a null pointer.
  const CallResult nothing = CallMethod(widget_.get(), "Items", {-1});
  EXPECT_EQ(nothing.hr, S_OK);
  EXPECT_EQ(nothing.value.type(), VT_DISPATCH);
  EXPECT_EQ(nothing.value.dispatch(), nullptr);
}

TEST(ClassFactoryTest, CreatesTheClassAndHoldsLocks) {
  const long baseline = ModuleCount();
  ComPtr<IClassFactory> factory;
  // An interface ID is not a class the server offers, so no factory is returned.
  EXPECT_EQ(GetClassObject(kServer, kIidIWidget, IClassFactory::kIid, factory.PutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(GetClassObject(kServer, kClsidWidget, IClassFactory::kIid, factory.PutVoid()), S_OK);
  EXPECT_EQ(ModuleCount(), baseline);  // a factory alone does not keep the library

  ComPtr<IDispatch> widget;
  // Any outer object asks for aggregation, which is refused.
  EXPECT_EQ(factory->CreateInstance(factory.get(), IDispatch::kIid, widget.PutVoid()),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IEnumVARIANT::kIid, widget.PutVoid()),
            E_NOINTERFACE);
  EXPECT_EQ(ModuleCount(), baseline);  // the refused object is gone again
  ASSERT_EQ(factory->CreateInstance(nullptr, IDispatch::kIid, widget.PutVoid()), S_OK);
  EXPECT_EQ(ModuleCount(), baseline + 1);

  // While the lock is held, the count stays one above the baseline even after the widget is gone.
  // Unlocking brings it back.
  EXPECT_EQ(factory->LockServer(true), S_OK);
  widget.Reset();
  EXPECT_EQ(ModuleCount(), baseline + 1);
  EXPECT_EQ(factory->LockServer(false), S_OK);
  EXPECT_EQ(ModuleCount(), baseline);
}

}  // namespace
}  // namespace quarnix::automation
