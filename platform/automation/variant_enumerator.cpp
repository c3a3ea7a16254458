/*
 * Implements IEnumVARIANT over a list that does not change. Create moves the values into a shared
 * const vector, and each enumerator holds that list plus its own position. Next and Skip advance
 * the position by no more than what remains, Reset sets it back to zero, and Clone starts a new
 * enumerator at the same position over the same list. Each instance registers with the module when
 * built and unregisters when destroyed.
 */
#include "platform/automation/variant_enumerator.h"

#include <algorithm>

#include "platform/automation/module.h"

namespace quarnix::automation {

IEnumVARIANT* VariantEnumerator::Create(std::vector<Variant> items) {
  return MakeCounted(new VariantEnumerator(
      std::make_shared<const std::vector<Variant>>(std::move(items)), 0));
}

VariantEnumerator::VariantEnumerator(std::shared_ptr<const std::vector<Variant>> items,
                                     std::size_t position)
    : items_(std::move(items)), position_(position) {
  ModuleAddObject();
}

VariantEnumerator::~VariantEnumerator() { ModuleRemoveObject(); }

HRESULT VariantEnumerator::Next(std::uint32_t count, Variant* items, std::uint32_t* fetched) {
  if (items == nullptr && count > 0) return E_POINTER;
  // Windows allows a null `fetched` only when one item is asked for.
  if (fetched == nullptr && count != 1) return E_POINTER;
  // position_ never passes the size, because every advance is capped by this difference, so the
  // subtraction cannot wrap. Asking for 5 with 2 left copies 2 and returns S_FALSE.
  const std::size_t available = items_->size() - position_;
  const std::size_t copied = std::min<std::size_t>(count, available);
  for (std::size_t i = 0; i < copied; ++i) items[i] = (*items_)[position_ + i];
  position_ += copied;
  if (fetched != nullptr) *fetched = static_cast<std::uint32_t>(copied);
  return copied == count ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Skip(std::uint32_t count) {
  const std::size_t available = items_->size() - position_;
  const std::size_t skipped = std::min<std::size_t>(count, available);
  position_ += skipped;
  return skipped == count ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT VariantEnumerator::Clone(IEnumVARIANT** out) {
  if (out == nullptr) return E_POINTER;
  *out = MakeCounted(new VariantEnumerator(items_, position_));
  return S_OK;
}

}  // namespace quarnix::automation
