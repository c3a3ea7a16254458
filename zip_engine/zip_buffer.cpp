/*
 * Copy assignment, allocation and release of the owned byte array; copies go through Assign, and a
 * size of 0 always drops the array.
 */
#include "zip_engine/zip_buffer.h"

#include <cstring>

namespace quarnix::zip {

CZipBuffer& CZipBuffer::operator=(const CZipBuffer& other) {
  if (this != &other) Assign(other.data(), other.size());
  return *this;
}

void CZipBuffer::Allocate(size_t size, bool zero) {
  if (size == 0) {
    Release();
    return;
  }
  // An unchanged size reuses the array, keeping its old bytes unless zero is set.
  if (size != size_) {
    // Uninitialised on purpose: I/O buffers are filled before they are read.
    data_.reset(new uint8_t[size]);
    size_ = size;
  }
  if (zero) std::memset(data_.get(), 0, size);
}

void CZipBuffer::Assign(const void* data, size_t size) {
  Allocate(size);
  if (size != 0) std::memcpy(data_.get(), data, size);
}

void CZipBuffer::Release() {
  data_.reset();
  size_ = 0;
}

}  // namespace quarnix::zip
