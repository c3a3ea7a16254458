/*
 * Implements Variant's reference handling and text form, and the argument conversion a script host
 * applies. A Variant holds its interface pointers as counted references: copies add references,
 * the destructor releases them, and moves and assignment go through Swap. ChangeType reduces every
 * integer and boolean target to one 64-bit value through ToInteger and then range-checks it.
 * String, dispatch and unknown targets accept only a few source types, each handled case by case.
 */
#include "platform/automation/variant.h"

#include <charconv>
#include <limits>
#include <utility>

#include "platform/automation/interfaces.h"
#include "platform/text/text.h"

namespace quarnix::automation {

Variant::Variant(IDispatch* object) : type_(VT_DISPATCH), dispatch_(object) {
  if (dispatch_ != nullptr) dispatch_->AddRef();
}

Variant::Variant(IUnknown* object) : type_(VT_UNKNOWN), unknown_(object) {
  if (unknown_ != nullptr) unknown_->AddRef();
}

Variant Variant::Null() {
  Variant result;
  result.type_ = VT_NULL;
  return result;
}

Variant Variant::Missing() {
  Variant result;
  result.type_ = VT_ERROR;
  result.error_ = DISP_E_PARAMNOTFOUND;
  return result;
}

Variant Variant::AttachDispatch(IDispatch* object) {
  Variant result;
  result.type_ = VT_DISPATCH;
  result.dispatch_ = object;
  return result;
}

Variant Variant::AttachUnknown(IUnknown* object) {
  Variant result;
  result.type_ = VT_UNKNOWN;
  result.unknown_ = object;
  return result;
}

// Copies every field whatever the type, then adds one reference for each non-null pointer, so both
// copies release independently.
Variant::Variant(const Variant& other)
    : type_(other.type_),
      integer_(other.integer_),
      error_(other.error_),
      text_(other.text_),
      dispatch_(other.dispatch_),
      unknown_(other.unknown_) {
  if (dispatch_ != nullptr) dispatch_->AddRef();
  if (unknown_ != nullptr) unknown_->AddRef();
}

// Starts from the default empty value and swaps, which leaves the source VT_EMPTY with nothing to
// release.
Variant::Variant(Variant&& other) noexcept { Swap(other); }

// Taking the argument by value makes this copy-and-swap: the old contents move into other and are
// released when it is destroyed.
Variant& Variant::operator=(Variant other) noexcept {
  Swap(other);
  return *this;
}

Variant::~Variant() {
  if (dispatch_ != nullptr) dispatch_->Release();
  if (unknown_ != nullptr) unknown_->Release();
}

void Variant::Swap(Variant& other) noexcept {
  std::swap(type_, other.type_);
  std::swap(integer_, other.integer_);
  std::swap(error_, other.error_);
  std::swap(text_, other.text_);
  std::swap(dispatch_, other.dispatch_);
  std::swap(unknown_, other.unknown_);
}

std::string Variant::ToDisplayText() const {
  switch (type_) {
    case VT_I2:
    case VT_I4:
      return std::to_string(integer_);
    case VT_BOOL:
      // True is stored as -1, and any non-zero integer reads as True.
      return boolean() ? "True" : "False";
    case VT_BSTR:
      return text_.ToUtf8();
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return "[object]";
    case VT_ERROR:
      return HresultHex(error_);
    default:
      return "";
  }
}

namespace {

// A number as a script host reads it from text: blanks around it, an optional sign, decimal
// digits and nothing else.
HRESULT ParseInteger(const Bstr& text, std::int64_t* value) {
  const std::string utf8 = text.ToUtf8();
  const std::string_view digits = platform::TrimView(utf8);
  // Blank or empty text is a type mismatch rather than 0.
  if (digits.empty()) return DISP_E_TYPEMISMATCH;
  std::string_view rest = digits;
  // from_chars accepts a leading minus but not a plus, so a plus is removed first; " -12 " trims
  // to "-12" and gives -12.
  if (rest.front() == '+') rest.remove_prefix(1);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), *value);
  if (error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  // Trailing characters fail too: "12abc" stops at 'a' and gives a type mismatch.
  if (error != std::errc() || end != rest.data() + rest.size()) return DISP_E_TYPEMISMATCH;
  return S_OK;
}

HRESULT ToInteger(const Variant& from, std::int64_t* value) {
  switch (from.type()) {
    case VT_EMPTY:
      *value = 0;
      return S_OK;
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
      *value = from.i4();
      return S_OK;
    case VT_BSTR: {
      // The words True and False, in any letter case, are checked before number parsing and give
      // -1 and 0.
      if (platform::EqualsNoCase(from.bstr().ToUtf8(), "True")) {
        *value = -1;
        return S_OK;
      }
      if (platform::EqualsNoCase(from.bstr().ToUtf8(), "False")) {
        *value = 0;
        return S_OK;
      }
      return ParseInteger(from.bstr(), value);
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

HRESULT ChangeType(const Variant& from, VarType to, Variant* out) {
  // A VT_VARIANT target, or a value already of the target type, is copied unchanged, including a
  // Nothing dispatch.
  if (to == VT_VARIANT || from.type() == to) {
    *out = from;
    return S_OK;
  }
  switch (to) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL: {
      std::int64_t value = 0;
      const HRESULT hr = ToInteger(from, &value);
      if (Failed(hr)) return hr;
      if (to == VT_BOOL) {
        *out = Variant(value != 0);
      } else if (to == VT_I2) {
        // A VT_I2 target rejects values outside -32768 to 32767, so "40000" gives DISP_E_OVERFLOW
        // instead of wrapping.
        if (value < std::numeric_limits<std::int16_t>::min() ||
            value > std::numeric_limits<std::int16_t>::max()) {
          return DISP_E_OVERFLOW;
        }
        *out = Variant(static_cast<std::int16_t>(value));
      } else {
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
          return DISP_E_OVERFLOW;
        }
        *out = Variant(static_cast<std::int32_t>(value));
      }
      return S_OK;
    }
    case VT_BSTR:
      switch (from.type()) {
        case VT_EMPTY:
          // A script's unset variable reaches a string parameter as the null string.
          *out = Variant(Bstr());
          return S_OK;
        case VT_I2:
        case VT_I4:
        // Numbers and booleans use their display text, so 42 becomes "42" and a boolean becomes
        // "True" or "False".
        case VT_BOOL:
          *out = Variant(from.ToDisplayText());
          return S_OK;
        default:
          return DISP_E_TYPEMISMATCH;
      }
    case VT_DISPATCH:
      if (from.type() == VT_EMPTY) {
        *out = Variant::Nothing();
        return S_OK;
      }
      if (from.type() == VT_UNKNOWN) {
        if (from.unknown() == nullptr) {
          *out = Variant::Nothing();
          return S_OK;
        }
        ComPtr<IDispatch> dispatch;
        // The query's reference is held by dispatch. The new Variant adds its own reference, and
        // the ComPtr releases the query's when it goes out of scope.
        if (Failed(ComPtr<IUnknown>(from.unknown()).As(&dispatch))) return DISP_E_TYPEMISMATCH;
        *out = Variant(dispatch.get());
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
      // IDispatch converts to IUnknown without a query, and a null dispatch gives a null unknown.
      if (from.type() == VT_DISPATCH) {
        *out = Variant(static_cast<IUnknown*>(from.dispatch()));
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace quarnix::automation
