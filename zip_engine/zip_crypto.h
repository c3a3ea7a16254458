// The traditional PKWARE stream cipher: three 32-bit keys driven by CRC-32 steps, and the
// 12-byte encryption header that starts an encrypted entry's stored data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarnix::zip {

inline constexpr size_t kEncryptionHeaderSize = 12;

class CZipCrypto {
 public:
  void InitKeys(std::string_view password);
  void UpdateKeys(uint8_t byte);
  uint8_t KeyByte() const;
  uint8_t Encode(uint8_t byte);
  uint8_t Decode(uint8_t byte);
  void EncodeBuffer(uint8_t* data, size_t size);
  void DecodeBuffer(uint8_t* data, size_t size);

  // Keys from the password, then ten random bytes and the DOS time's two bytes, encoded.
  void MakeHeader(std::string_view password, uint16_t dos_time, uint8_t (&header)[kEncryptionHeaderSize]);
  // Keys from the password, the header decoded in place; true when its last byte equals
  // `check_byte` (the DOS time's high byte with a descriptor, else the CRC's high byte).
  bool CheckHeader(std::string_view password, uint8_t (&header)[kEncryptionHeaderSize], uint8_t check_byte);

 private:
  uint32_t keys_[3] = {0, 0, 0};
};

}  // namespace quarnix::zip
