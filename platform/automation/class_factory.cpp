/*
 * A class factory that builds objects through a stored creation function and passes server locks
 * on to the module's lock count.
 */
#include "platform/automation/class_factory.h"

#include <new>

#include "platform/automation/module.h"

namespace quarnix::automation {

HRESULT ClassFactory::Create(CreateInstanceFunction create, const Guid& iid, void** out) {
  return HandOutNew(new (std::nothrow) ClassFactory(create), iid, out);
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // *out is cleared first, so every failure, including refused aggregation, leaves the caller
  // without a pointer.
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return create_(iid, out);
}

HRESULT ClassFactory::LockServer(bool lock) {
  if (lock) {
    ModuleLock();
  } else {
    ModuleUnlock();
  }
  return S_OK;
}

}  // namespace quarnix::automation
