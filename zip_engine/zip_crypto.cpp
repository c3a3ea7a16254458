/*
 * Implements the traditional ZIP stream cipher on three keys: InitKeys seeds them from the
 * password, and each Encode or Decode takes a key byte from the third key, then advances all three
 * with the plain byte. A writer and a reader therefore stay in step only if they pass the same
 * bytes in the same order. MakeHeader and CheckHeader run the twelve header bytes through the keys
 * first, leaving them ready for the entry's data.
 */
#include "zip_engine/zip_crypto.h"

#include <zlib.h>

#include <random>

namespace quarnix::zip {
namespace {

// One byte step of the reflected CRC-32, using zlib's table.
uint32_t Crc32Step(uint32_t crc, uint8_t byte) {
  static const auto* table = get_crc_table();
  return (crc >> 8) ^ static_cast<uint32_t>(table[(crc ^ byte) & 0xFF]);
}

}  // namespace

void CZipCrypto::InitKeys(std::string_view password) {
  keys_[0] = 0x12345678;
  keys_[1] = 0x23456789;
  keys_[2] = 0x34567890;
  for (char c : password) UpdateKeys(static_cast<uint8_t>(c));
}

void CZipCrypto::UpdateKeys(uint8_t byte) {
  keys_[0] = Crc32Step(keys_[0], byte);
  // A multiply-and-add step modulo 2^32 that mixes in the low byte of keys_[0]; keys_[2] then
  // takes a CRC step on the top byte of keys_[1].
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = Crc32Step(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

uint8_t CZipCrypto::KeyByte() const {
  // Only the low 16 bits of keys_[2] count; e.g. 0x34567890 gives t = 0x7892.
  uint32_t t = (keys_[2] & 0xFFFF) | 2;
  return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}

uint8_t CZipCrypto::Encode(uint8_t byte) {
  uint8_t key = KeyByte();
  // The keys advance with the plain byte after the key byte is taken, and Decode feeds the same
  // plain byte.
  UpdateKeys(byte);
  return byte ^ key;
}

uint8_t CZipCrypto::Decode(uint8_t byte) {
  uint8_t plain = byte ^ KeyByte();
  UpdateKeys(plain);
  return plain;
}

void CZipCrypto::EncodeBuffer(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = Encode(data[i]);
}

void CZipCrypto::DecodeBuffer(uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = Decode(data[i]);
}

void CZipCrypto::MakeHeader(std::string_view password, uint16_t dos_time,
                            uint8_t (&header)[kEncryptionHeaderSize]) {
  InitKeys(password);
  // Only the header bytes depend on the generator; the system's entropy source keeps them
  // unpredictable, unlike a seed made of the time.
  std::random_device device;
  std::uniform_int_distribution<int> byte(1, 255);
  for (size_t i = 0; i < 10; ++i) header[i] = Encode(static_cast<uint8_t>(byte(device)));
  header[10] = Encode(static_cast<uint8_t>(dos_time & 0xFF));
  header[11] = Encode(static_cast<uint8_t>(dos_time >> 8));
}

bool CZipCrypto::CheckHeader(std::string_view password, uint8_t (&header)[kEncryptionHeaderSize],
                             uint8_t check_byte) {
  InitKeys(password);
  DecodeBuffer(header, kEncryptionHeaderSize);
  // Only the last decoded byte is compared, so a wrong password passes one time in 256; the header
  // is left decoded and the keys are ready for the data.
  return header[kEncryptionHeaderSize - 1] == check_byte;
}

}  // namespace quarnix::zip
