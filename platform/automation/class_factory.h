// The class factory a component's DllGetClassObject hands out: it creates objects of one class
// and holds the module's lock count through LockServer. Like the Windows class objects, a
// factory itself does not keep the library in use; a client that keeps one locks the server.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/automation/interfaces.h"

namespace quarnix::automation {

// CreateInstanceOf<T> for the class the factory makes.
using CreateInstanceFunction = HRESULT (*)(const Guid& iid, void** out);

class ClassFactory : public IClassFactory {
 public:
  // A factory for `create`, queried for `iid`.
  static HRESULT Create(CreateInstanceFunction create, const Guid& iid, void** out);

  HRESULT QueryInterface(const Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
  HRESULT LockServer(bool lock) override;

 private:
  explicit ClassFactory(CreateInstanceFunction create) : create_(create) {}
  virtual ~ClassFactory() = default;

  CreateInstanceFunction create_;
  std::atomic<std::uint32_t> references_{0};
};

}  // namespace quarnix::automation
