/*
 * Wraps one z_stream with allocation hooks that record every block zlib takes, so Release can free
 * them all even when deflateEnd or inflateEnd is never reached. Each Init call releases first,
 * each End call reaches zlib only when that kind of stream is active, and Reset points the hooks
 * at this object again each time.
 */
#include "zip_engine/zlib_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quarnix::zip {

ZlibStream::ZlibStream() { Reset(); }

void ZlibStream::Reset() {
  // Zeroing also clears zalloc, zfree and opaque, so they must be set again here; zlib passes
  // opaque back to the hooks.
  std::memset(&stream_, 0, sizeof(stream_));
  stream_.zalloc = &ZlibStream::Allocate;
  stream_.zfree = &ZlibStream::Free;
  stream_.opaque = this;
  kind_ = kIdle;
}

voidpf ZlibStream::Allocate(voidpf opaque, uInt items, uInt size) {
  auto* self = static_cast<ZlibStream*>(opaque);
  // Not cleared: zlib initialises what it reads, as its own allocator expects, and clearing
  // the quarter megabyte a compressor takes shows in archives of many small files.
  void* block = std::malloc(static_cast<size_t>(items) * size);
  // A failed allocation is not recorded; zlib sees null and reports Z_MEM_ERROR.
  if (block != nullptr) self->blocks_.push_back(block);
  return block;
}

void ZlibStream::Free(voidpf opaque, voidpf address) {
  auto* self = static_cast<ZlibStream*>(opaque);
  auto it = std::find(self->blocks_.begin(), self->blocks_.end(), address);
  if (it != self->blocks_.end()) self->blocks_.erase(it);
  std::free(address);
}

int ZlibStream::InitInflate() {
  Release();
  int result = inflateInit2(&stream_, -15);
  if (result == Z_OK) kind_ = kInflating;
  return result;
}

int ZlibStream::InitDeflate(int level) {
  Release();
  int result = deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (result == Z_OK) kind_ = kDeflating;
  return result;
}

int ZlibStream::EndInflate() {
  if (kind_ != kInflating) return Z_OK;
  kind_ = kIdle;
  return inflateEnd(&stream_);
}

int ZlibStream::EndDeflate() {
  if (kind_ != kDeflating) return Z_OK;
  kind_ = kIdle;
  return deflateEnd(&stream_);
}

void ZlibStream::Release() {
  // After a successful End call zlib has already freed its blocks through Free, so the list is
  // empty here.
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
  Reset();
}

}  // namespace quarnix::zip
