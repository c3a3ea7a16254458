/*
 * Lets page script read, write and call the members of a COM automation object by name. Names
 * become DISPIDs through GetIDsOfNames. Get uses the type information, or without it a trial
 * property get, to decide whether a member is a value to fetch now or a method handle for
 * CallMethod to call later. Invoke converts each argument to its declared parameter type, calls
 * IDispatch::Invoke and converts the result back. Every failure goes through Fail, which throws a
 * ScriptError naming the interface, the member and, where known, the 1-based argument.
 */
#include "script_host/bridged_object.h"

#include <vector>

#include "platform/automation/type_info.h"
#include "platform/text/text.h"
#include "script_host/value_conversion.h"

namespace quarnix::script_host {
namespace {

using automation::DISPID;
using automation::HRESULT;
using automation::MemberInfo;
using automation::MemberKind;
using automation::Variant;

// A call asks for a method or a property get at once, so `coll.Item(1)` works whether the object
// declares Item as a method or as a property with a parameter.
constexpr std::uint16_t kCall = automation::DISPATCH_METHOD | automation::DISPATCH_PROPERTYGET;

std::string StatusText(HRESULT hr) {
  return platform::Trim(automation::HresultText(hr));
}

// Items of an IEnumVARIANT, converted as results are.
class VariantCursor : public ItemCursor {
 public:
  explicit VariantCursor(automation::ComPtr<automation::IEnumVARIANT> items)
      : items_(std::move(items)) {}
  // Fetches one item per call. Any status other than S_OK, including the S_FALSE that ends a walk,
  // or a fetched count other than one reports the end.
  bool Next(ScriptValue* item) override {
    Variant value;
    std::uint32_t fetched = 0;
    if (items_->Next(1, &value, &fetched) != automation::S_OK || fetched != 1) return false;
    *item = FromVariant(value);
    return true;
  }
  void Reset() override { items_->Reset(); }

 private:
  automation::ComPtr<automation::IEnumVARIANT> items_;
};

}  // namespace

BridgedObject::BridgedObject(automation::ComPtr<automation::IUnknown> object)
    : unknown_(std::move(object)) {
  // If the object lacks IDispatch, dispatch_ and info_ both stay null. If GetTypeInfo fails, info_
  // is reset to null so every lookup below works without declared types.
  if (unknown_ && automation::Succeeded(unknown_.As(&dispatch_)) &&
      automation::Failed(dispatch_->GetTypeInfo(&info_))) {
    info_ = nullptr;
  }
}

// Falls back to "DISPID n" text when there is no type information or no declared member carries
// that id.
std::string BridgedObject::MemberName(DISPID dispid) const {
  if (info_ != nullptr) {
    for (const MemberInfo& member : info_->members) {
      if (member.dispid == dispid) return std::string(member.name);
    }
  }
  return "DISPID " + std::to_string(dispid);
}

// Builds "Interface.Member: status" and appends " (argument n)" only for n above zero. For
// example, interface Widget, an empty name for a dispid declared as Size, and argument 2 give
// "Widget.Size: <status> (argument 2)". Without type information the interface reads "Object".
void BridgedObject::Fail(DISPID dispid, std::string_view name, HRESULT hr, int argument) const {
  const std::string where = std::string(info_ != nullptr ? info_->name : "Object") + "." +
                            (name.empty() ? MemberName(dispid) : std::string(name));
  std::string message = where + ": " + StatusText(hr);
  if (argument > 0) message += " (argument " + std::to_string(argument) + ")";
  throw ScriptError(message, hr);
}

DISPID BridgedObject::IdOf(std::string_view name) {
  DISPID dispid = automation::DISPID_UNKNOWN;
  // Without IDispatch the name is reported as unknown instead of being looked up.
  const HRESULT hr = dispatch_ ? dispatch_->GetIDsOfNames(platform::Utf8ToUtf16(name), &dispid)
                               : automation::DISP_E_UNKNOWNNAME;
  if (automation::Failed(hr)) Fail(dispid, name, hr, 0);
  return dispid;
}

// Matches the kind as well as the dispid, because a property's get and put share one dispid.
const MemberInfo* BridgedObject::Member(DISPID dispid, MemberKind kind) const {
  if (info_ == nullptr) return nullptr;
  for (const MemberInfo& member : info_->members) {
    if (member.dispid == dispid && member.kind == kind) return &member;
  }
  return nullptr;
}

ScriptValue BridgedObject::Invoke(DISPID dispid, std::uint16_t flags, const MemberInfo* member,
                                  std::span<const ScriptValue> args) {
  std::vector<Variant> converted(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Arguments past the declared parameters go as VT_VARIANT, and so does every argument when
    // there is no type information.
    const bool declared = member != nullptr && i < member->signature.params.size();
    const automation::VarType type =
        declared ? member->signature.params[i] : automation::VT_VARIANT;
    const HRESULT hr = ToVariant(args[i], type, &converted[i]);
    // A conversion failure names the 1-based argument: index 0 is reported as "argument 1".
    if (automation::Failed(hr)) Fail(dispid, "", hr, static_cast<int>(i) + 1);
  }
  Variant result;
  std::uint32_t arg_error = 0;
  const HRESULT hr = dispatch_->Invoke(dispid, flags, converted, &result, &arg_error);
  if (automation::Failed(hr)) {
    // Only these three statuses are taken to fill arg_error. Every other failure is reported
    // without an argument number.
    const bool names_argument =
        hr == automation::DISP_E_TYPEMISMATCH || hr == automation::DISP_E_OVERFLOW ||
        hr == automation::DISP_E_PARAMNOTOPTIONAL;
    Fail(dispid, "", hr, names_argument ? static_cast<int>(arg_error) + 1 : 0);
  }
  return FromVariant(result);
}

ScriptValue BridgedObject::Get(std::string_view name) {
  // Without IDispatch, reading any name throws an unknown-name error.
  if (!dispatch_) Fail(automation::DISPID_UNKNOWN, name, automation::DISP_E_UNKNOWNNAME, 0);
  DISPID dispid = automation::DISPID_UNKNOWN;
  if (automation::Failed(dispatch_->GetIDsOfNames(platform::Utf8ToUtf16(name), &dispid))) {
    // A name the object does not know may still be one of the primitive methods that
    // PrimitiveMethod answers. If it is not, the read fails as an unknown name.
    if (const std::optional<ScriptValue> primitive = PrimitiveMethod(name)) return *primitive;
    Fail(dispid, name, automation::DISP_E_UNKNOWNNAME, 0);
  }
  if (info_ != nullptr) {
    // A method, or a property that takes arguments, is called by the script later.
    const MemberInfo* getter = Member(dispid, MemberKind::kPropertyGet);
    // A declared method, or a getter that takes parameters, is returned as a handle to be called
    // with arguments. Any other name is fetched at once through the getter, which may be null, in
    // which case Invoke runs with no declared types.
    if (Member(dispid, MemberKind::kMethod) != nullptr ||
        (getter != nullptr && !getter->signature.params.empty())) {
      return ScriptValue::Method(dispid);
    }
    return Invoke(dispid, automation::DISPATCH_PROPERTYGET, getter, {});
  }
  // Without type information: a property when a get without arguments answers.
  Variant result;
  const HRESULT hr =
      dispatch_->Invoke(dispid, automation::DISPATCH_PROPERTYGET, {}, &result, nullptr);
  // With no type information the trial get runs the member once. These two statuses show it is not
  // a parameterless property, so it is handed back as a method instead.
  if (hr == automation::DISP_E_MEMBERNOTFOUND || hr == automation::DISP_E_BADPARAMCOUNT) {
    return ScriptValue::Method(dispid);
  }
  if (automation::Failed(hr)) Fail(dispid, name, hr, 0);
  return FromVariant(result);
}

void BridgedObject::Put(std::string_view name, const ScriptValue& value) {
  // Unlike Get, a write has no primitive-method fallback: an unknown name throws from IdOf.
  const DISPID dispid = IdOf(name);
  const MemberInfo* setter = Member(dispid, MemberKind::kPropertyPut);
  // The value goes as a one-element span, converted to the setter's first declared parameter type
  // when one exists.
  Invoke(dispid, automation::DISPATCH_PROPERTYPUT, setter, std::span(&value, 1));
}

ScriptValue BridgedObject::CallMethod(int dispid, std::span<const ScriptValue> args) {
  // toString and valueOf are answered before any dispatch lookup.
  if (dispid == kToStringMethod || dispid == kValueOfMethod) {
    return CallPrimitiveMethod(*this, dispid);
  }
  const MemberInfo* member = Member(dispid, MemberKind::kMethod);
  // A parameterized property that Get returned as a method handle is found here through its
  // getter, so its declared parameter types still apply.
  if (member == nullptr) member = Member(dispid, MemberKind::kPropertyGet);
  return Invoke(dispid, kCall, member, args);
}

// Any failure, including no IDispatch or no default member, yields nullopt rather than an error.
std::optional<ScriptValue> BridgedObject::DefaultValue() {
  if (!dispatch_) return std::nullopt;
  Variant result;
  if (automation::Failed(dispatch_->Invoke(automation::DISPID_VALUE,
                                           automation::DISPATCH_PROPERTYGET, {}, &result,
                                           nullptr))) {
    return std::nullopt;
  }
  return FromVariant(result);
}

std::unique_ptr<ItemCursor> BridgedObject::NewCursor() {
  if (!dispatch_) return nullptr;
  Variant value;
  if (automation::Failed(
          dispatch_->Invoke(automation::DISPID_NEWENUM, kCall, {}, &value, nullptr))) {
    return nullptr;
  }
  // The enumerator may come back as VT_UNKNOWN or VT_DISPATCH. Any other variant type means the
  // object offers no items.
  automation::IUnknown* unknown = value.type() == automation::VT_UNKNOWN    ? value.unknown()
                                  : value.type() == automation::VT_DISPATCH ? value.dispatch()
                                                                            : nullptr;
  automation::ComPtr<automation::IEnumVARIANT> items;
  // A null pointer, or one that does not answer IEnumVARIANT, gives a null cursor.
  // EnumeratorConstructor then refuses that object as not a collection.
  if (unknown == nullptr ||
      automation::Failed(automation::ComPtr<automation::IUnknown>(unknown).As(&items))) {
    return nullptr;
  }
  return std::make_unique<VariantCursor>(std::move(items));
}

}  // namespace quarnix::script_host
