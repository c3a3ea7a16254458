// The automation interfaces a component implements and a script host calls.
//
// IDispatch differs from the Windows shape in two ways that scripts cannot see: arguments are
// passed left to right (not reversed), and there are no named arguments; a property put takes
// its value as the last argument.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/automation/guid.h"
#include "platform/automation/hresult.h"
#include "platform/automation/unknown.h"
#include "platform/automation/variant.h"

namespace quarnix::automation {

struct InterfaceInfo;

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_NEWENUM = -4;

inline constexpr std::uint16_t DISPATCH_METHOD = 0x1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

class IDispatch : public IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{00020400-0000-0000-C000-000000000046}").value();

  // The static type table the object is served from (its members, DISPIDs, help strings).
  virtual HRESULT GetTypeInfo(const InterfaceInfo** info) = 0;
  // The member's DISPID, names compared without regard to ASCII letter case;
  // DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN) for a name the interface lacks.
  virtual HRESULT GetIDsOfNames(std::u16string_view name, DISPID* dispid) = 0;
  // Calls a member. `result` may be null when the caller wants no value; `arg_error`, when not
  // null, receives the index of the argument that failed a type conversion.
  virtual HRESULT Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                         Variant* result, std::uint32_t* arg_error) = 0;

 protected:
  ~IDispatch() = default;
};

class IEnumVARIANT : public IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{00020404-0000-0000-C000-000000000046}").value();

  // Copies up to `count` items into `items`; S_OK when all were there, else S_FALSE.
  virtual HRESULT Next(std::uint32_t count, Variant* items, std::uint32_t* fetched) = 0;
  // S_FALSE when fewer than `count` items were left to skip.
  virtual HRESULT Skip(std::uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  // A new enumerator at the same position.
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;

 protected:
  ~IEnumVARIANT() = default;
};

class ISupportErrorInfo : public IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}").value();

  // S_OK for an interface whose errors carry error information, else S_FALSE.
  virtual HRESULT InterfaceSupportsErrorInfo(const Guid& iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

class IClassFactory : public IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{00000001-0000-0000-C000-000000000046}").value();

  // A new object of the class; `outer` must be null (no aggregation).
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  // Keeps the library loaded while locked (the module's lock count).
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

}  // namespace quarnix::automation
