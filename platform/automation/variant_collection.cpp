/*
 * Wraps a vector of values in a counted dispatch object, and the shared member table routes Count,
 * Item (the default member) and _NewEnum to the methods below. Item copies out one value by a
 * 1-based index. NewEnum passes a copy of the whole vector to a new enumerator, so an enumerator
 * keeps its values however long the collection lives.
 */
#include "platform/automation/variant_collection.h"

#include "platform/automation/variant_enumerator.h"

namespace quarnix::automation {

// Every interface built over this class shares this table. Each row pairs a name and a dispatch
// identifier with the bound method, and all three members are property gets.
constinit const MemberInfo kCollectionMembers[3] = {
    {"Count", kDispidCount, MemberKind::kPropertyGet, Bind<&VariantCollection::Count>(),
     "Returns number of items in collection."},
    {"Item", DISPID_VALUE, MemberKind::kPropertyGet, Bind<&VariantCollection::Item>(),
     "Given an index, returns an item in the collection."},
    {"_NewEnum", DISPID_NEWENUM, MemberKind::kPropertyGet, Bind<&VariantCollection::NewEnum>(),
     "returns an enumerator for the collection."},
};

IDispatch* VariantCollection::Create(const InterfaceInfo& info, std::vector<Variant> items) {
  return MakeCounted(new VariantCollection(info, std::move(items)));
}

VariantCollection::VariantCollection(const InterfaceInfo& info, std::vector<Variant> items)
    : DispatchObject(info), items_(std::move(items)) {}

HRESULT VariantCollection::Count(std::int32_t* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<std::int32_t>(items_.size());
  return S_OK;
}

HRESULT VariantCollection::Item(std::int32_t index, Variant* item) {
  if (item == nullptr) return E_POINTER;
  // Index 0, a negative index or one past Count fails, and the output is cleared so the caller
  // never reads a stale value. For three items, index 3 reads items_[2] and index 4 fails.
  if (index < 1 || static_cast<std::size_t>(index) > items_.size()) {
    *item = Variant();
    return E_INVALIDARG;
  }
  *item = items_[static_cast<std::size_t>(index) - 1];
  return S_OK;
}

HRESULT VariantCollection::NewEnum(IUnknown** enumerator) {
  if (enumerator == nullptr) return E_POINTER;
  *enumerator = VariantEnumerator::Create(items_);
  return S_OK;
}

}  // namespace quarnix::automation
