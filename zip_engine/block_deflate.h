// One block of a large entry, compressed with zlib so that the blocks of an entry, compressed
// apart (on several threads) and joined in order, make one valid raw deflate stream: each is
// primed with the 32 KiB of data before it as dictionary and ends on a byte boundary (sync
// flush), the last one ends the stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zip_engine/zip_buffer.h"

namespace quarnix::zip {

class ZlibStream;

enum class BlockPosition { kInner, kLast };

// The size of a block, and of the dictionary each is primed with.
inline constexpr size_t kDeflateBlockSize = 1 << 20;
inline constexpr size_t kDeflateWindowSize = 32768;

// Compresses `size` bytes at `data` into `out` (allocated here) and stores the byte count in
// `produced`; `dictionary` holds the `dictionary_size` bytes before the block (none for the
// first). Returns zlib's result: Z_OK, or the error to raise.
int DeflateBlock(ZlibStream& stream, int level, const uint8_t* dictionary, size_t dictionary_size,
                 const uint8_t* data, size_t size, BlockPosition position, CZipBuffer& out,
                 size_t& produced);

}  // namespace quarnix::zip
