// The base of every automation object: reference counting (the object deletes itself at zero
// and counts in the module while it lives), QueryInterface for IUnknown, IDispatch, its own
// dual interface and ISupportErrorInfo, and IDispatch served from its static type table.
//
// A component class derives from DispatchObject, passes its InterfaceInfo to the constructor
// and implements the typed member functions its table binds. Objects are created with new and
// owned through their references from then on (the count starts at zero).
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>

#include "platform/automation/interfaces.h"
#include "platform/automation/type_info.h"

namespace quarnix::automation {

class DispatchObject : public IDispatch, public ISupportErrorInfo {
 public:
  explicit DispatchObject(const InterfaceInfo& info);
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT QueryInterface(const Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT GetTypeInfo(const InterfaceInfo** info) override;
  HRESULT GetIDsOfNames(std::u16string_view name, DISPID* dispid) override;
  HRESULT Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                 Variant* result, std::uint32_t* arg_error) override;

  HRESULT InterfaceSupportsErrorInfo(const Guid& iid) override;

 protected:
  virtual ~DispatchObject();

 private:
  const InterfaceInfo& info_;
  std::atomic<std::uint32_t> references_{0};
};

// Creates an object of class T (default-constructible, derived from DispatchObject) and
// queries it for `iid`, as a class factory does; the object is gone again if that fails.
template <class T>
HRESULT CreateInstanceOf(const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  T* object = new (std::nothrow) T();
  if (object == nullptr) return E_OUTOFMEMORY;
  object->AddRef();
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

}  // namespace quarnix::automation
