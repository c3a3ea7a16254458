#include "zip_engine/block_deflate.h"

#include <zlib.h>

#include "zip_engine/zlib_stream.h"

namespace quarnix::zip {

int DeflateBlock(ZlibStream& stream, int level, const uint8_t* dictionary, size_t dictionary_size,
                 const uint8_t* data, size_t size, BlockPosition position, CZipBuffer& out,
                 size_t& produced) {
  produced = 0;
  int result = stream.InitDeflate(level);
  if (result != Z_OK) return result;
  z_stream& z = stream.get();
  if (dictionary_size != 0) {
    result = deflateSetDictionary(&z, dictionary, static_cast<uInt>(dictionary_size));
    if (result != Z_OK) return result;
  }
  // deflateBound covers a finished stream; a sync flush adds at most an empty stored block.
  out.Allocate(deflateBound(&z, static_cast<uLong>(size)) + 16);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const bool last = position == BlockPosition::kLast;
  result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  produced = out.size() - z.avail_out;
  // All input taken and, for the last block, the stream ended: anything else means the output
  // did not fit, which the bound rules out.
  if (z.avail_in != 0 || z.avail_out == 0 || result != (last ? Z_STREAM_END : Z_OK)) {
    result = result < 0 ? result : Z_BUF_ERROR;
  } else {
    result = Z_OK;
  }
  stream.EndDeflate();
  stream.Release();
  return result;
}

}  // namespace quarnix::zip
