// The automation collection both components return: a fixed array of values with Count, Item
// (the default member, 1-based) and _NewEnum. Each component declares its own interface for it
// (its name, identifier and help string) over the shared member table:
//
//   constexpr InterfaceInfo kIUnZip{"IUnZip", kIidIUnZip, "IUnZip Interface", kCollectionMembers};
//   IDispatch* list = VariantCollection::Create(kIUnZip, std::move(items));
#pragma once

#include <cstdint>
#include <vector>

#include "platform/automation/dispatch_object.h"

namespace quarnix::automation {

inline constexpr DISPID kDispidCount = 0x60020000;

class VariantCollection : public DispatchObject {
 public:
  // A collection over `items`, as an added reference.
  static IDispatch* Create(const InterfaceInfo& info, std::vector<Variant> items);

  // The item count.
  HRESULT Count(std::int32_t* count);
  // A copy of item `index` (1 to Count); E_INVALIDARG and an empty value otherwise.
  HRESULT Item(std::int32_t index, Variant* item);
  // A new IEnumVARIANT over copies of all items, in order.
  HRESULT NewEnum(IUnknown** enumerator);

 private:
  VariantCollection(const InterfaceInfo& info, std::vector<Variant> items);

  std::vector<Variant> items_;
};

extern const MemberInfo kCollectionMembers[3];

}  // namespace quarnix::automation
