// A small component for the automation tests: the class Widget ("QuarnixTest.Widget") with the
// shapes real components use (string, integer and read-only properties, a method with
// parameters, a collection of objects with Item as default member, Count and _NewEnum).
// Built both into the tests and as the component library QuarnixTestComponent.so.
#pragma once

#include <cstdint>

#include "platform/automation/component_server.h"
#include "platform/automation/dispatch_object.h"

namespace quarnix::automation::test_component {

inline constexpr Guid kClsidWidget = ParseGuid("{6D1C2B0E-4F4A-4C55-9B0D-3A1E62A8F001}").value();
inline constexpr Guid kIidIWidget = ParseGuid("{6D1C2B0E-4F4A-4C55-9B0D-3A1E62A8F002}").value();
inline constexpr Guid kIidIWidgetItems =
    ParseGuid("{6D1C2B0E-4F4A-4C55-9B0D-3A1E62A8F003}").value();
inline constexpr Guid kIidIWidgetEntry =
    ParseGuid("{6D1C2B0E-4F4A-4C55-9B0D-3A1E62A8F004}").value();
inline constexpr Guid kLibidWidget = ParseGuid("{6D1C2B0E-4F4A-4C55-9B0D-3A1E62A8F005}").value();

class Widget : public DispatchObject {
 public:
  Widget();

  HRESULT GetTitle(Bstr* title);
  HRESULT PutTitle(const Bstr& title);
  HRESULT GetTitleIsNull(bool* is_null);
  HRESULT GetSize(std::int32_t* size);
  HRESULT PutSize(std::int32_t size);
  // Left + Right, Times times; E_INVALIDARG for a negative count.
  HRESULT Join(const Bstr& left, const Bstr& right, std::int16_t times, Bstr* joined);
  HRESULT GetVersion(Bstr* version);
  // A collection of `count` entries named "item1" ...; Nothing for a negative count.
  HRESULT Items(std::int32_t count, Variant* items);
  HRESULT Echo(const Variant& value, Variant* echoed);

 private:
  Bstr title_;
  std::int32_t size_ = 0;
};

extern const InterfaceInfo kIWidget;
extern const ServerInfo kServer;

}  // namespace quarnix::automation::test_component
