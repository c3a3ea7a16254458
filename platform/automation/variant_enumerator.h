// The standard enumerator over a fixed list of values (what _NewEnum returns). Clones share the
// list; each keeps its own position. Counts in the module while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/automation/counted_object.h"
#include "platform/automation/interfaces.h"

namespace quarnix::automation {

class VariantEnumerator : public CountedObject<IEnumVARIANT> {
 public:
  // An enumerator over copies of `items`, as an added reference.
  static IEnumVARIANT* Create(std::vector<Variant> items);

  HRESULT Next(std::uint32_t count, Variant* items, std::uint32_t* fetched) override;
  HRESULT Skip(std::uint32_t count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** out) override;

 private:
  VariantEnumerator(std::shared_ptr<const std::vector<Variant>> items, std::size_t position);
  ~VariantEnumerator() override;

  std::shared_ptr<const std::vector<Variant>> items_;
  std::size_t position_ = 0;
};

}  // namespace quarnix::automation
