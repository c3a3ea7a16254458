// The zlib stream record of one entry, with every block zlib allocates tracked so that an
// entry abandoned after an error releases its memory without zlib's help.
#pragma once

#include <zlib.h>

#include <vector>

namespace quarnix::zip {

class ZlibStream {
 public:
  ZlibStream();
  ~ZlibStream() { Release(); }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  z_stream& get() { return stream_; }
  // Raw deflate data (no zlib header): window bits -15.
  int InitInflate();
  int InitDeflate(int level);
  int EndInflate();
  int EndDeflate();
  // Frees whatever zlib still holds and resets the record for the next entry.
  void Release();

 private:
  static voidpf Allocate(voidpf opaque, uInt items, uInt size);
  static void Free(voidpf opaque, voidpf address);
  void Reset();

  z_stream stream_;
  std::vector<void*> blocks_;
  enum { kIdle, kInflating, kDeflating } kind_ = kIdle;
};

}  // namespace quarnix::zip
