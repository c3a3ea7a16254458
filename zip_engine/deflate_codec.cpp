/*
 * Wraps libdeflate for CRC-32 and one-shot raw deflate compression and decompression; each object
 * owns its compressor or decompressor, allocated in the constructor and freed in the destructor.
 */
#include "zip_engine/deflate_codec.h"

#include <libdeflate.h>

#include <new>

namespace quarnix::zip {

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  // An empty span returns crc unchanged without calling libdeflate.
  return size == 0 ? crc : libdeflate_crc32(crc, data, size);
}

WholeDeflater::WholeDeflater(int level)
    : compressor_(libdeflate_alloc_compressor(level < 0 ? 6 : level)) {
  if (compressor_ == nullptr) throw std::bad_alloc();
}

WholeDeflater::~WholeDeflater() { libdeflate_free_compressor(compressor_); }

size_t WholeDeflater::Bound(size_t size) const {
  return libdeflate_deflate_compress_bound(compressor_, size);
}

size_t WholeDeflater::Compress(const void* data, size_t size, void* out, size_t room) {
  return libdeflate_deflate_compress(compressor_, data, size, out, room);
}

WholeInflater::WholeInflater() : decompressor_(libdeflate_alloc_decompressor()) {
  if (decompressor_ == nullptr) throw std::bad_alloc();
}

WholeInflater::~WholeInflater() { libdeflate_free_decompressor(decompressor_); }

bool WholeInflater::Inflate(const void* data, size_t size, void* out, size_t expected) {
  size_t produced = 0;
  libdeflate_result result =
      libdeflate_deflate_decompress_ex(decompressor_, data, size, out, expected, nullptr, &produced);
  // With a count pointer, libdeflate can report success for a shorter output, so the exact count
  // is checked as well.
  return result == LIBDEFLATE_SUCCESS && produced == expected;
}

}  // namespace quarnix::zip
