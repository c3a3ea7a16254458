// An automation object as the page's script sees it: `obj.Prop` is a property get, `obj.Prop =
// v` a property put, `obj.Method(args)` a call, all by name through IDispatch, with arguments
// converted to the types the member's type information declares. A property that takes
// arguments (`coll.Item(1)`) is called like a method. Failures reach the script as Errors
// whose `number` is the HRESULT and whose message names the member. The bridged object holds
// one reference, released when the script lets go of it or the page ends.
#pragma once

#include <string>

#include "platform/automation/interfaces.h"
#include "platform/automation/type_info.h"
#include "script_host/page_object.h"

namespace quarnix::script_host {

class BridgedObject : public PageObject {
 public:
  // `object` may lack IDispatch (a bare IUnknown the script can only pass back).
  explicit BridgedObject(automation::ComPtr<automation::IUnknown> object);

  ScriptValue Get(std::string_view name) override;
  void Put(std::string_view name, const ScriptValue& value) override;
  ScriptValue CallMethod(int dispid, std::span<const ScriptValue> args) override;
  std::optional<ScriptValue> DefaultValue() override;
  std::unique_ptr<ItemCursor> NewCursor() override;

  automation::IUnknown* unknown() const { return unknown_.get(); }
  automation::IDispatch* dispatch() const { return dispatch_.get(); }

 private:
  // The object's DISPID for `name`, or a thrown DISP_E_UNKNOWNNAME.
  automation::DISPID IdOf(std::string_view name);
  // The declared member `dispid` answering `kind`, or null without type information.
  const automation::MemberInfo* Member(automation::DISPID dispid, automation::MemberKind kind) const;
  ScriptValue Invoke(automation::DISPID dispid, std::uint16_t flags,
                     const automation::MemberInfo* member, std::span<const ScriptValue> args);
  [[noreturn]] void Fail(automation::DISPID dispid, std::string_view name, automation::HRESULT hr,
                         int argument) const;
  std::string MemberName(automation::DISPID dispid) const;

  automation::ComPtr<automation::IUnknown> unknown_;
  automation::ComPtr<automation::IDispatch> dispatch_;
  const automation::InterfaceInfo* info_ = nullptr;
};

}  // namespace quarnix::script_host
