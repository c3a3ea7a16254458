// Test support: archives assembled byte by byte, so tests can shape records (descriptors,
// stubs, odd orders, damage) the way other tools or broken files do.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarnix::zip::testing {

struct RawEntry {
  std::string name;
  std::string data;              // uncompressed content
  uint16_t method = 0;           // 0 stored, 8 deflated (compressed here)
  bool descriptor = false;       // flag bit 3 and a descriptor after the data
  bool descriptor_signature = true;
  uint32_t external_attributes = 0x20;
  bool wrong_crc = false;        // every record gives a CRC the data does not have
  bool damaged_data = false;     // a deflated stream's first block gets an invalid type
};

inline void PutLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

inline void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// `prefix` goes before the archive proper; `central_order` lists entry indices in the order
// the central directory names them (default: file order).
inline std::string BuildArchive(const std::vector<RawEntry>& entries, const std::string& comment = "",
                                const std::string& prefix = "", std::vector<size_t> central_order = {}) {
  std::string out;
  std::vector<std::string> central(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    std::string stored = e.method == 8 ? RawDeflate(e.data) : e.data;
    if (e.damaged_data && !stored.empty()) stored[0] ^= 0x06;
    uint32_t crc = Crc(e.data) ^ (e.wrong_crc ? 0x1234u : 0u);
    uint16_t flags = e.descriptor ? 0x0008 : 0;
    uint32_t offset = static_cast<uint32_t>(out.size());
    PutLe32(out, 0x04034b50);
    PutLe16(out, 20);
    PutLe16(out, flags);
    PutLe16(out, e.method);
    PutLe16(out, 0);
    PutLe16(out, 0x21);
    PutLe32(out, e.descriptor ? 0 : crc);
    PutLe32(out, e.descriptor ? 0 : static_cast<uint32_t>(stored.size()));
    PutLe32(out, e.descriptor ? 0 : static_cast<uint32_t>(e.data.size()));
    PutLe16(out, static_cast<uint16_t>(e.name.size()));
    PutLe16(out, 0);
    out += e.name;
    out += stored;
    if (e.descriptor) {
      if (e.descriptor_signature) PutLe32(out, 0x08074b50);
      PutLe32(out, crc);
      PutLe32(out, static_cast<uint32_t>(stored.size()));
      PutLe32(out, static_cast<uint32_t>(e.data.size()));
    }
    std::string& c = central[i];
    PutLe32(c, 0x02014b50);
    PutLe16(c, 20);
    PutLe16(c, 20);
    PutLe16(c, flags);
    PutLe16(c, e.method);
    PutLe16(c, 0);
    PutLe16(c, 0x21);
    PutLe32(c, crc);
    PutLe32(c, static_cast<uint32_t>(stored.size()));
    PutLe32(c, static_cast<uint32_t>(e.data.size()));
    PutLe16(c, static_cast<uint16_t>(e.name.size()));
    PutLe16(c, 0);
    PutLe16(c, 0);
    PutLe16(c, 0);
    PutLe16(c, 0);
    PutLe32(c, e.external_attributes);
    PutLe32(c, offset);
    c += e.name;
  }
  if (central_order.empty()) {
    for (size_t i = 0; i < entries.size(); ++i) central_order.push_back(i);
  }
  uint32_t cd_offset = static_cast<uint32_t>(out.size());
  for (size_t i : central_order) out += central[i];
  uint32_t cd_size = static_cast<uint32_t>(out.size()) - cd_offset;
  PutLe32(out, 0x06054b50);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<uint16_t>(central_order.size()));
  PutLe16(out, static_cast<uint16_t>(central_order.size()));
  PutLe32(out, cd_size);
  PutLe32(out, cd_offset);
  PutLe16(out, static_cast<uint16_t>(comment.size()));
  out += comment;
  return prefix + out;
}

}  // namespace quarnix::zip::testing
