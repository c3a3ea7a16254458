// The automation value: one of the types scripts pass and components return. Copies share
// interface references (AddRef), and the destructor releases them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/bstr.h"
#include "platform/automation/hresult.h"

namespace quarnix::automation {

class IUnknown;
class IDispatch;

enum VarType : std::uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,  // as a parameter type: any value, passed as it comes
  VT_UNKNOWN = 13,
};

class Variant {
 public:
  // VT_EMPTY.
  Variant() = default;
  Variant(std::int16_t value) : type_(VT_I2), integer_(value) {}
  Variant(std::int32_t value) : type_(VT_I4), integer_(value) {}
  Variant(bool value) : type_(VT_BOOL), integer_(value ? -1 : 0) {}
  Variant(Bstr value) : type_(VT_BSTR), text_(std::move(value)) {}
  // A UTF-8 text as VT_BSTR.
  Variant(const char* text) : Variant(Bstr::FromUtf8(text)) {}
  Variant(std::string_view text) : Variant(Bstr::FromUtf8(text)) {}
  Variant(const std::string& text) : Variant(Bstr::FromUtf8(text)) {}
  // VT_DISPATCH / VT_UNKNOWN holding an added reference (the pointer may be null).
  explicit Variant(IDispatch* object);
  explicit Variant(IUnknown* object);

  static Variant Null();
  // VT_DISPATCH holding no object: what a script sees as Nothing.
  static Variant Nothing() { return Variant(static_cast<IDispatch*>(nullptr)); }
  // The marker a script host passes for an omitted argument (VT_ERROR, DISP_E_PARAMNOTFOUND).
  static Variant Missing();
  // Takes over a reference the caller owns.
  static Variant AttachDispatch(IDispatch* object);
  static Variant AttachUnknown(IUnknown* object);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant other) noexcept;
  ~Variant();

  VarType type() const { return type_; }
  bool IsMissing() const { return type_ == VT_ERROR && error_ == DISP_E_PARAMNOTFOUND; }
  // Each accessor reads the value of its own type; the caller checks type() first.
  std::int16_t i2() const { return static_cast<std::int16_t>(integer_); }
  std::int32_t i4() const { return integer_; }
  bool boolean() const { return integer_ != 0; }
  const Bstr& bstr() const { return text_; }
  HRESULT error() const { return error_; }
  // No reference is added; the Variant keeps its own.
  IDispatch* dispatch() const { return dispatch_; }
  IUnknown* unknown() const { return unknown_; }

  // The value as text for messages and drivers: numbers in decimal, booleans "True"/"False",
  // objects "[object]", empty and null "".
  std::string ToDisplayText() const;

 private:
  void Swap(Variant& other) noexcept;

  VarType type_ = VT_EMPTY;
  std::int32_t integer_ = 0;
  HRESULT error_ = S_OK;
  Bstr text_;
  IDispatch* dispatch_ = nullptr;
  IUnknown* unknown_ = nullptr;
};

// VariantChangeType as a script host applies it to arguments: converts `from` into `to`
// (VT_I2, VT_I4, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_UNKNOWN; VT_VARIANT keeps the value).
// Numeric text ("1", " -12 ") converts to integers; VT_EMPTY gives 0, false, or the null
// string; out-of-range numbers give DISP_E_OVERFLOW; anything else DISP_E_TYPEMISMATCH.
HRESULT ChangeType(const Variant& from, VarType to, Variant* out);

}  // namespace quarnix::automation
