/*
 * Calls IDispatch members by name. GetIDsOfNames turns the name into a DISPID, then Invoke runs
 * with the given DISPATCH flags and arguments. The method, property get and property put helpers
 * differ only in their flags. EnumerateItems asks a collection for _NewEnum and reads its
 * enumerator to the end.
 */
#include "platform/automation/script_call.h"

#include "platform/text/text.h"

namespace quarnix::automation {

CallResult InvokeByName(IDispatch* object, std::string_view name, std::uint16_t flags,
                        std::vector<Variant> args) {
  CallResult result;
  if (object == nullptr) {
    result.hr = E_POINTER;
    return result;
  }
  DISPID dispid = DISPID_UNKNOWN;
  result.hr = object->GetIDsOfNames(platform::Utf8ToUtf16(name), &dispid);
  // An unknown name stops here, so Invoke never runs with DISPID_UNKNOWN.
  if (Failed(result.hr)) return result;
  result.hr = object->Invoke(dispid, flags, args, &result.value, nullptr);
  return result;
}

CallResult CallMethod(IDispatch* object, std::string_view name, std::vector<Variant> args) {
  return InvokeByName(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
}

CallResult GetProperty(IDispatch* object, std::string_view name, std::vector<Variant> args) {
  return InvokeByName(object, name, DISPATCH_PROPERTYGET, std::move(args));
}

HRESULT PutProperty(IDispatch* object, std::string_view name, Variant value) {
  std::vector<Variant> args;
  args.push_back(std::move(value));
  return InvokeByName(object, name, DISPATCH_PROPERTYPUT, std::move(args)).hr;
}

HRESULT EnumerateItems(IDispatch* collection, std::vector<Variant>* items) {
  if (collection == nullptr || items == nullptr) return E_POINTER;
  Variant enum_value;
  HRESULT hr = collection->Invoke(DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {},
                                  &enum_value, nullptr);
  if (Failed(hr)) return hr;
  // The enumerator may come back as an IUnknown or an IDispatch; any other type leaves null, which
  // As turns into E_POINTER.
  IUnknown* unknown = enum_value.type() == VT_UNKNOWN    ? enum_value.unknown()
                      : enum_value.type() == VT_DISPATCH ? enum_value.dispatch()
                                                         : nullptr;
  ComPtr<IEnumVARIANT> enumerator;
  hr = ComPtr<IUnknown>(unknown).As(&enumerator);
  if (Failed(hr)) return hr;
  Variant item;
  std::uint32_t fetched = 0;
  // Items are fetched one at a time. Any result other than S_OK, or zero items fetched, ends the
  // loop, and the function still returns S_OK with the items gathered so far.
  while (enumerator->Next(1, &item, &fetched) == S_OK && fetched == 1) {
    items->push_back(std::move(item));
  }
  return S_OK;
}

}  // namespace quarnix::automation
