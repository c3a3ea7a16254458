// Reference counting and QueryInterface, written once for every automation object.
//
// A class derives from CountedObject<I1, I2, ...>, listing the interfaces it implements (the
// first one also stands for IUnknown), and implements their own members:
//
//   class Enumerator : public CountedObject<IEnumVARIANT> {
//    public:
//     HRESULT Next(...) override;  // ... and the rest of IEnumVARIANT
//    private:
//     ~Enumerator() override;      // private or protected: only Release deletes it
//   };
//
//   return HandOutNew(new (std::nothrow) Enumerator(), iid, out);  // as an interface asked for
//   return MakeCounted(new Enumerator());                          // with the caller's reference
//
// The count starts at zero; the object is created with new, takes its first reference from
// MakeCounted and deletes itself when its last reference is released. QueryInterface answers IUnknown and each listed interface; a class
// that answers other identifiers too (or fewer) overrides FindInterface and calls this one's
// for the rest. Counting in the module (ModuleAddObject) is the class's own decision.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/automation/hresult.h"
#include "platform/automation/unknown.h"

namespace quarnix::automation {

template <class First, class... Rest>
class CountedObject : public First, public Rest... {
 public:
  CountedObject() = default;
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  HRESULT QueryInterface(const Guid& iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = FindInterface(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  std::uint32_t AddRef() override {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::uint32_t Release() override {
    const std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~CountedObject() = default;

  // The interface pointer `iid` names on this object, or null.
  virtual void* FindInterface(const Guid& iid) {
    if (iid == IUnknown::kIid || iid == First::kIid) return static_cast<First*>(this);
    void* found = nullptr;
    (void)((iid == Rest::kIid && (found = static_cast<Rest*>(this)) != nullptr) || ...);
    return found;
  }

 private:
  std::atomic<std::uint32_t> references_{0};
};

// Gives a newly created object (or null, when it could not be allocated) its first reference,
// which the caller owns.
template <class T>
T* MakeCounted(T* created) {
  if (created != nullptr) created->AddRef();
  return created;
}

// Hands a newly created object (null when it could not be allocated) to the caller as the
// interface `iid`; the object is gone again when it does not answer to it.
template <class T>
HRESULT HandOutNew(T* created, const Guid& iid, void** out) {
  T* object = MakeCounted(created);
  if (object == nullptr) {
    if (out != nullptr) *out = nullptr;
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

}  // namespace quarnix::automation
