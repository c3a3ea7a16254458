// The base of every automation object: counted references (CountedObject; the object counts
// in the module while it lives), QueryInterface for IUnknown, IDispatch, its own dual
// interface and ISupportErrorInfo, and IDispatch served from its static type table.
//
// A component class derives from DispatchObject, passes its InterfaceInfo to the constructor
// and implements the typed member functions its table binds. Objects are created with new and
// owned through their references from then on (the count starts at zero).
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string_view>

#include "platform/automation/counted_object.h"
#include "platform/automation/interfaces.h"
#include "platform/automation/type_info.h"

namespace quarnix::automation {

class DispatchObject : public CountedObject<IDispatch, ISupportErrorInfo> {
 public:
  explicit DispatchObject(const InterfaceInfo& info);

  HRESULT GetTypeInfo(const InterfaceInfo** info) override;
  HRESULT GetIDsOfNames(std::u16string_view name, DISPID* dispid) override;
  HRESULT Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                 Variant* result, std::uint32_t* arg_error) override;

  HRESULT InterfaceSupportsErrorInfo(const Guid& iid) override;

 protected:
  ~DispatchObject() override;
  void* FindInterface(const Guid& iid) override;

 private:
  const InterfaceInfo& info_;
};

// Creates an object of class T (default-constructible, derived from DispatchObject) and
// queries it for `iid`, as a class factory does; the object is gone again if that fails.
template <class T>
HRESULT CreateInstanceOf(const Guid& iid, void** out) {
  return HandOutNew(new (std::nothrow) T(), iid, out);
}

}  // namespace quarnix::automation
