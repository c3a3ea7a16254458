// Whole-buffer raw deflate and inflate (libdeflate) for entries that fit in memory, and the
// CRC-32 every entry is checked with. The streams these make and read are the same format
// zlib's raw deflate streams are; zlib stays for entries read or written piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace quarnix::zip {

// CRC-32 of `size` bytes continuing `crc` (0 to start).
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

class WholeDeflater {
 public:
  // `level` as the engine's: -1 the default (6), 1 to 9.
  explicit WholeDeflater(int level);
  ~WholeDeflater();
  WholeDeflater(const WholeDeflater&) = delete;
  WholeDeflater& operator=(const WholeDeflater&) = delete;

  // The most bytes Compress can produce from `size` bytes.
  size_t Bound(size_t size) const;
  // Compresses `size` bytes into `out` (at least Bound(size) bytes); returns the byte count.
  // Raises std::bad_alloc when the compressor could not be made.
  size_t Compress(const void* data, size_t size, void* out, size_t room);

 private:
  libdeflate_compressor* compressor_;
};

class WholeInflater {
 public:
  WholeInflater();
  ~WholeInflater();
  WholeInflater(const WholeInflater&) = delete;
  WholeInflater& operator=(const WholeInflater&) = delete;

  // True only when `data` holds one complete deflate stream that gives exactly `expected`
  // bytes into `out`; anything else (damage, a stream longer or shorter) gives false.
  bool Inflate(const void* data, size_t size, void* out, size_t expected);

 private:
  libdeflate_decompressor* decompressor_;
};

}  // namespace quarnix::zip
