// IUnknown, the root of every automation interface, and ComPtr, the owning reference that
// releases on every path.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/automation/guid.h"
#include "platform/automation/hresult.h"

namespace quarnix::automation {

class IUnknown {
 public:
  static constexpr Guid kIid = ParseGuid("{00000000-0000-0000-C000-000000000046}").value();

  // On success *out holds an added reference; on failure it is null.
  virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  // The object deletes itself when the count reaches zero.
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// One counted reference to an interface T (a class with a static kIid).
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Adds a reference of its own.
  explicit ComPtr(T* pointer) : pointer_(pointer) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over a reference the caller already owns.
  static ComPtr Attach(T* pointer) {
    ComPtr result;
    result.pointer_ = pointer;
    return result;
  }
  // Gives the reference to the caller.
  T* Detach() { return std::exchange(pointer_, nullptr); }

  void Reset() {
    if (T* old = std::exchange(pointer_, nullptr)) old->Release();
  }
  // Releases what it holds and returns the slot for an out-parameter.
  T** Put() {
    Reset();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // QueryInterface for U.
  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    if (pointer_ == nullptr) return E_POINTER;
    return pointer_->QueryInterface(U::kIid, out->PutVoid());
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace quarnix::automation
