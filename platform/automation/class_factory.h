// The class factory a component's DllGetClassObject hands out: it creates objects of one class
// and holds the module's lock count through LockServer. Like the Windows class objects, a
// factory itself does not keep the library in use; a client that keeps one locks the server.
#pragma once

#include "platform/automation/counted_object.h"
#include "platform/automation/interfaces.h"

namespace quarnix::automation {

// CreateInstanceOf<T> for the class the factory makes.
using CreateInstanceFunction = HRESULT (*)(const Guid& iid, void** out);

class ClassFactory : public CountedObject<IClassFactory> {
 public:
  // A factory for `create`, queried for `iid`.
  static HRESULT Create(CreateInstanceFunction create, const Guid& iid, void** out);

  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
  HRESULT LockServer(bool lock) override;

 private:
  explicit ClassFactory(CreateInstanceFunction create) : create_(create) {}
  ~ClassFactory() override = default;

  CreateInstanceFunction create_;
};

}  // namespace quarnix::automation
