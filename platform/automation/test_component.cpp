/*
 * Implements the test Widget and its entry objects as DispatchObjects. Calls reach them through
 * static member tables, where each MemberInfo binds a name, DISPID and kind to a typed member
 * function. kServer joins the type library description to the one creatable class. The exported
 * Dll functions hand kServer to the component server to create, register and unregister that
 * class. Widget::Items builds WidgetEntry objects and wraps them in a VariantCollection that
 * serves the collection interface.
 */
#include "platform/automation/test_component.h"

#include <string>
#include <vector>

#include "platform/automation/module.h"
#include "platform/automation/variant_collection.h"

namespace quarnix::automation::test_component {
namespace {

// A read-only entry object whose only member, its Name property, is served through kIWidgetEntry.
class WidgetEntry : public DispatchObject {
 public:
  explicit WidgetEntry(std::string name);
  HRESULT GetName(Bstr* name) {
    *name = Bstr::FromUtf8(name_);
    return S_OK;
  }

 private:
  std::string name_;
};

constexpr MemberInfo kEntryMembers[] = {
    {"Name", 1, MemberKind::kPropertyGet, Bind<&WidgetEntry::GetName>(), "property Name"},
};
constexpr InterfaceInfo kIWidgetEntry{"IWidgetEntry", kIidIWidgetEntry, "IWidgetEntry Interface",
                                      kEntryMembers};

WidgetEntry::WidgetEntry(std::string name)
    : DispatchObject(kIWidgetEntry), name_(std::move(name)) {}

// The collection interface reuses kCollectionMembers, so only its name, identifier and help string
// belong to this component.
constexpr InterfaceInfo kIWidgetItems{"IWidgetItems", kIidIWidgetItems,
                                      "IWidgetItems Interface", kCollectionMembers};

// A get and a put of the same property share one name and DISPID and differ only in kind. The
// entries are listed in slot order.
constexpr MemberInfo kWidgetMembers[] = {
    {"Title", 1, MemberKind::kPropertyGet, Bind<&Widget::GetTitle>(), "property Title"},
    {"Title", 1, MemberKind::kPropertyPut, Bind<&Widget::PutTitle>(), "property Title"},
    {"TitleIsNull", 2, MemberKind::kPropertyGet, Bind<&Widget::GetTitleIsNull>(),
     "property TitleIsNull"},
    {"Size", 3, MemberKind::kPropertyGet, Bind<&Widget::GetSize>(), "property Size"},
    {"Size", 3, MemberKind::kPropertyPut, Bind<&Widget::PutSize>(), "property Size"},
    {"Join", 4, MemberKind::kMethod, Bind<&Widget::Join>(), "method Join"},
    {"Version", 5, MemberKind::kPropertyGet, Bind<&Widget::GetVersion>(), "property Version"},
    {"Items", 6, MemberKind::kMethod, Bind<&Widget::Items>(), "method Items"},
    {"Echo", 7, MemberKind::kMethod, Bind<&Widget::Echo>(), "method Echo"},
};

constexpr ClassInfo kClasses[] = {
    {kClsidWidget, "QuarnixTest.Widget", 1, "Widget Class", "Apartment",
     &CreateInstanceOf<Widget>},
};

}  // namespace

constinit const InterfaceInfo kIWidget{"IWidget", kIidIWidget, "IWidget Interface",
                                       kWidgetMembers};
constinit const ServerInfo kServer{
    {kLibidWidget, "QUARNIXTESTLib", 1, 0, 1033, "QuarnixTest 1.0 Type Library"}, kClasses};

Widget::Widget() : DispatchObject(kIWidget) {}

HRESULT Widget::GetTitle(Bstr* title) {
  *title = title_;
  return S_OK;
}

HRESULT Widget::PutTitle(const Bstr& title) {
  title_ = title;
  return S_OK;
}

// Reports whether title_ is the null string, which an empty text alone would not show.
HRESULT Widget::GetTitleIsNull(bool* is_null) {
  *is_null = title_.IsNull();
  return S_OK;
}

HRESULT Widget::GetSize(std::int32_t* size) {
  *size = size_;
  return S_OK;
}

HRESULT Widget::PutSize(std::int32_t size) {
  size_ = size;
  return S_OK;
}

HRESULT Widget::Join(const Bstr& left, const Bstr& right, std::int16_t times, Bstr* joined) {
  // A count of 0 gives empty text, and Join("a", "b", 2) gives "abab".
  if (times < 0) return E_INVALIDARG;
  std::u16string text;
  for (int i = 0; i < times; ++i) text += left.text() + right.text();
  *joined = Bstr(std::move(text));
  return S_OK;
}

HRESULT Widget::GetVersion(Bstr* version) {
  *version = Bstr::FromUtf8("1.0");
  return S_OK;
}

HRESULT Widget::Items(std::int32_t count, Variant* items) {
  // A negative count returns Nothing with S_OK, whereas Join rejects a negative count.
  if (count < 0) {
    *items = Variant::Nothing();
    return S_OK;
  }
  std::vector<Variant> entries;
  for (std::int32_t i = 1; i <= count; ++i) {
    // Entries are numbered from 1, so a count of 3 names them item1, item2 and item3.
    auto* entry = new WidgetEntry("item" + std::to_string(i));
    entries.push_back(Variant(static_cast<IDispatch*>(entry)));
  }
  *items = Variant::AttachDispatch(VariantCollection::Create(kIWidgetItems, std::move(entries)));
  return S_OK;
}

HRESULT Widget::Echo(const Variant& value, Variant* echoed) {
  *echoed = value;
  return S_OK;
}

}  // namespace quarnix::automation::test_component

using quarnix::automation::Guid;
using quarnix::automation::HRESULT;

// Passes the requested class and interface to the component server together with this library's
// description.
extern "C" HRESULT DllGetClassObject(const Guid& clsid, const Guid& iid, void** out) {
  return quarnix::automation::GetClassObject(quarnix::automation::test_component::kServer, clsid,
                                             iid, out);
}

extern "C" HRESULT DllCanUnloadNow() { return quarnix::automation::ModuleCanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() {
  // Passes the server description along with the address of a function in this library.
  return quarnix::automation::RegisterServer(quarnix::automation::test_component::kServer,
                                             reinterpret_cast<const void*>(&DllRegisterServer));
}

extern "C" HRESULT DllUnregisterServer() {
  return quarnix::automation::UnregisterServer(quarnix::automation::test_component::kServer);
}
