/*
 * Serves IDispatch for automation objects from a static InterfaceInfo table. GetIDsOfNames scans
 * the members for a name in any letter case. Invoke finds the member whose DISPID and kind fit the
 * call flags, checks the argument count, converts each argument to its declared type and calls the
 * member's thunk. Construction and destruction count the object in the module.
 */
#include "platform/automation/dispatch_object.h"

#include <string>
#include <vector>

#include "platform/automation/module.h"
#include "platform/text/text.h"

namespace quarnix::automation {
namespace {

// A put flag decides alone: with PROPERTYPUT or PROPERTYPUTREF set, only a put member matches,
// whatever other flags are set.
bool KindAnswers(MemberKind kind, std::uint16_t flags) {
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    return kind == MemberKind::kPropertyPut;
  }
  // Script hosts call `obj.Item(1)` and `x = obj.List` with both flags set.
  return (kind == MemberKind::kMethod && (flags & DISPATCH_METHOD) != 0) ||
         (kind == MemberKind::kPropertyGet && (flags & DISPATCH_PROPERTYGET) != 0);
}

}  // namespace

DispatchObject::DispatchObject(const InterfaceInfo& info) : info_(info) { ModuleAddObject(); }

DispatchObject::~DispatchObject() { ModuleRemoveObject(); }

void* DispatchObject::FindInterface(const Guid& iid) {
  // The object's own dual interface is its IDispatch.
  if (iid == info_.iid) return static_cast<IDispatch*>(this);
  if (iid == ISupportErrorInfo::kIid && !info_.supports_error_info) return nullptr;
  return CountedObject::FindInterface(iid);
}

HRESULT DispatchObject::GetTypeInfo(const InterfaceInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = &info_;
  return S_OK;
}

HRESULT DispatchObject::GetIDsOfNames(std::u16string_view name, DISPID* dispid) {
  if (dispid == nullptr) return E_POINTER;
  const std::string wanted = platform::Utf16ToUtf8(name);
  for (const MemberInfo& member : info_.members) {
    if (platform::EqualsNoCase(member.name, wanted)) {
      *dispid = member.dispid;
      return S_OK;
    }
  }
  *dispid = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                               Variant* result, std::uint32_t* arg_error) {
  const MemberInfo* member = nullptr;
  for (const MemberInfo& candidate : info_.members) {
    // One DISPID may name both a get and a put member, and the flags choose between them.
    if (candidate.dispid == dispid && KindAnswers(candidate.kind, flags)) {
      member = &candidate;
      break;
    }
  }
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  const Signature& signature = member->signature;
  // There are no optional parameters; the count must equal the signature's exactly.
  if (args.size() != signature.params.size()) return DISP_E_BADPARAMCOUNT;

  std::vector<Variant> converted(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A missing argument is refused before any conversion. On the first failure, arg_error gets
    // its zero-based index, for example 2 when "x" cannot become the third parameter.
    HRESULT hr = args[i].IsMissing() ? DISP_E_PARAMNOTOPTIONAL
                                     : ChangeType(args[i], signature.params[i], &converted[i]);
    if (Failed(hr)) {
      if (arg_error != nullptr) *arg_error = static_cast<std::uint32_t>(i);
      return hr;
    }
  }
  Variant value;
  // The thunk writes into a local, so a failing call never touches *result.
  const HRESULT hr = signature.thunk(*this, converted, &value);
  if (result != nullptr && Succeeded(hr)) *result = std::move(value);
  return hr;
}

HRESULT DispatchObject::InterfaceSupportsErrorInfo(const Guid& iid) {
  return iid == info_.iid ? S_OK : S_FALSE;
}

}  // namespace quarnix::automation
