// Calls by name, as a script reads: GetIDsOfNames then Invoke, so that drivers and tests say
//   CallResult r = CallMethod(zip, "UnZip");
//   PutProperty(zip, "ZipFile", "/srv/a.zip");
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/automation/interfaces.h"

namespace quarnix::automation {

struct CallResult {
  HRESULT hr = S_OK;
  Variant value;
};

// `flags` are DISPATCH_* flags; an unknown name gives DISP_E_UNKNOWNNAME.
CallResult InvokeByName(IDispatch* object, std::string_view name, std::uint16_t flags,
                        std::vector<Variant> args = {});
// `obj.Name(args)` as a statement or expression: DISPATCH_METHOD | DISPATCH_PROPERTYGET, as
// script hosts call it.
CallResult CallMethod(IDispatch* object, std::string_view name, std::vector<Variant> args = {});
// `x = obj.Name` or `x = obj.Name(index)`.
CallResult GetProperty(IDispatch* object, std::string_view name, std::vector<Variant> args = {});
// `obj.Name = value`.
HRESULT PutProperty(IDispatch* object, std::string_view name, Variant value);

// `For Each item In collection`: _NewEnum, then Next until the end.
HRESULT EnumerateItems(IDispatch* collection, std::vector<Variant>* items);

}  // namespace quarnix::automation
