// The static type table of one dual interface: member name, DISPID, kind, parameter types and
// help string. A component class declares its table once, with typed member functions bound by
// Bind<&Class::Member>(); GetIDsOfNames and Invoke are served from the table, which does the
// argument count and type checks.
//
// A bound member function returns HRESULT and takes, in order, its inputs and then at most one
// result pointer:
//   inputs:  std::int16_t, std::int32_t, bool, const Bstr&, const Variant&, IDispatch*
//   result:  std::int16_t*, std::int32_t*, bool*, Bstr*, Variant*, IDispatch**, IUnknown**
// A property put takes the value as its last input. An interface result is handed over with
// its reference; on failure the table drops whatever the member left there.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/automation/guid.h"
#include "platform/automation/interfaces.h"
#include "platform/automation/variant.h"

namespace quarnix::automation {

class DispatchObject;

enum class MemberKind { kMethod, kPropertyGet, kPropertyPut };

// Calls the member with arguments already converted to the parameter types.
using MemberThunk = HRESULT (*)(DispatchObject& self, std::span<const Variant> args,
                                Variant* result);

struct Signature {
  MemberThunk thunk = nullptr;
  std::span<const VarType> params;
  VarType result = VT_EMPTY;  // VT_EMPTY: no result
};

struct MemberInfo {
  std::string_view name;
  DISPID dispid = DISPID_UNKNOWN;
  MemberKind kind = MemberKind::kMethod;
  Signature signature;
  std::string_view help;
};

struct InterfaceInfo {
  std::string_view name;  // "IZIP"
  Guid iid;
  std::string_view help;  // "IZIP Interface"
  std::span<const MemberInfo> members;
  // Whether the object answers ISupportErrorInfo, reporting support for this interface.
  bool supports_error_info = true;
};

namespace type_info_internal {

template <class T>
struct InParam {
  static constexpr bool kValid = false;
};
template <>
struct InParam<std::int16_t> {
  static constexpr bool kValid = true;
  static constexpr VarType kType = VT_I2;
  static std::int16_t Get(const Variant& v) { return v.i2(); }
};
template <>
struct InParam<std::int32_t> {
  static constexpr bool kValid = true;
  static constexpr VarType kType = VT_I4;
  static std::int32_t Get(const Variant& v) { return v.i4(); }
};
template <>
struct InParam<bool> {
  static constexpr bool kValid = true;
  static constexpr VarType kType = VT_BOOL;
  static bool Get(const Variant& v) { return v.boolean(); }
};
template <>
struct InParam<const Bstr&> {
  static constexpr bool kValid = true;
  static constexpr VarType kType = VT_BSTR;
  static const Bstr& Get(const Variant& v) { return v.bstr(); }
};
template <>
struct InParam<const Variant&> {
  static constexpr bool kValid = true;
  static constexpr VarType kType = VT_VARIANT;
  static const Variant& Get(const Variant& v) { return v; }
};
template <>
struct InParam<IDispatch*> {
  static constexpr bool kValid = true;
  static constexpr VarType kType = VT_DISPATCH;
  static IDispatch* Get(const Variant& v) { return v.dispatch(); }
};

template <class T>
struct OutParam {
  static constexpr bool kValid = false;
};
template <class T, VarType kVarType>
struct ValueOut {
  static constexpr bool kValid = true;
  static constexpr VarType kType = kVarType;
  using Storage = T;
  static Variant ToVariant(Storage& value) { return Variant(std::move(value)); }
  static void Drop(Storage&) {}
};
template <>
struct OutParam<std::int16_t*> : ValueOut<std::int16_t, VT_I2> {};
template <>
struct OutParam<std::int32_t*> : ValueOut<std::int32_t, VT_I4> {};
template <>
struct OutParam<bool*> : ValueOut<bool, VT_BOOL> {};
template <>
struct OutParam<Bstr*> : ValueOut<Bstr, VT_BSTR> {};
template <>
struct OutParam<Variant*> : ValueOut<Variant, VT_VARIANT> {};
template <class I, VarType kVarType>
struct InterfaceOut {
  static constexpr bool kValid = true;
  static constexpr VarType kType = kVarType;
  using Storage = I*;
  static Variant ToVariant(Storage& value) {
    if constexpr (kVarType == VT_DISPATCH) {
      return Variant::AttachDispatch(std::exchange(value, nullptr));
    } else {
      return Variant::AttachUnknown(std::exchange(value, nullptr));
    }
  }
  static void Drop(Storage& value) {
    if (value != nullptr) std::exchange(value, nullptr)->Release();
  }
};
template <>
struct OutParam<IDispatch**> : InterfaceOut<IDispatch, VT_DISPATCH> {};
template <>
struct OutParam<IUnknown**> : InterfaceOut<IUnknown, VT_UNKNOWN> {};

template <class F>
struct MemberTraits;
template <class C, class... A>
struct MemberTraits<HRESULT (C::*)(A...)> {
  using Class = C;
  using Args = std::tuple<A...>;
  static constexpr std::size_t kArgCount = sizeof...(A);
};

template <auto F>
struct Binding {
  using Traits = MemberTraits<decltype(F)>;
  using Class = typename Traits::Class;
  using Args = typename Traits::Args;
  static constexpr std::size_t kArgCount = Traits::kArgCount;

  static constexpr bool LastIsResult() {
    if constexpr (kArgCount == 0) {
      return false;
    } else {
      return OutParam<std::tuple_element_t<kArgCount - 1, Args>>::kValid;
    }
  }
  static constexpr bool kHasResult = LastIsResult();
  static constexpr std::size_t kInputCount = kHasResult ? kArgCount - 1 : kArgCount;

  template <std::size_t... I>
  static constexpr std::array<VarType, kInputCount> ParamTypes(std::index_sequence<I...>) {
    static_assert((InParam<std::tuple_element_t<I, Args>>::kValid && ...),
                  "unsupported parameter type in a bound member");
    return {InParam<std::tuple_element_t<I, Args>>::kType...};
  }
  static constexpr std::array<VarType, kInputCount> kParams =
      ParamTypes(std::make_index_sequence<kInputCount>());

  template <std::size_t... I>
  static HRESULT Call(DispatchObject& self, std::span<const Variant> args, Variant* result,
                      std::index_sequence<I...>) {
    auto& object = static_cast<Class&>(self);
    if constexpr (kHasResult) {
      using Out = OutParam<std::tuple_element_t<kArgCount - 1, Args>>;
      typename Out::Storage value{};
      const HRESULT hr =
          (object.*F)(InParam<std::tuple_element_t<I, Args>>::Get(args[I])..., &value);
      if (Failed(hr)) {
        Out::Drop(value);
        return hr;
      }
      *result = Out::ToVariant(value);
      return hr;
    } else {
      return (object.*F)(InParam<std::tuple_element_t<I, Args>>::Get(args[I])...);
    }
  }

  static HRESULT Thunk(DispatchObject& self, std::span<const Variant> args, Variant* result) {
    return Call(self, args, result, std::make_index_sequence<kInputCount>());
  }

  static constexpr VarType ResultType() {
    if constexpr (kHasResult) {
      return OutParam<std::tuple_element_t<kArgCount - 1, Args>>::kType;
    } else {
      return VT_EMPTY;
    }
  }
};

}  // namespace type_info_internal

// The signature of a member function, for a MemberInfo entry.
template <auto F>
constexpr Signature Bind() {
  using B = type_info_internal::Binding<F>;
  return Signature{&B::Thunk, B::kParams, B::ResultType()};
}

}  // namespace quarnix::automation
