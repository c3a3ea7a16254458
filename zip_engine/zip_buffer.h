// An owned byte array with its length: the engine's one container for names, extra fields,
// comments, passwords and I/O blocks. A buffer of length 0 holds no array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quarnix::zip {

class CZipBuffer {
 public:
  CZipBuffer() = default;
  explicit CZipBuffer(size_t size, bool zero = false) { Allocate(size, zero); }
  CZipBuffer(const CZipBuffer& other) { *this = other; }
  CZipBuffer& operator=(const CZipBuffer& other);
  CZipBuffer(CZipBuffer&& other) noexcept = default;
  CZipBuffer& operator=(CZipBuffer&& other) noexcept = default;

  // Replaces the content with `size` bytes, zero-filled when asked.
  void Allocate(size_t size, bool zero = false);
  void Assign(const void* data, size_t size);
  void Assign(std::string_view text) { Assign(text.data(), text.size()); }
  void Release();

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const {
    return size_ == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data_.get()), size_);
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

}  // namespace quarnix::zip
