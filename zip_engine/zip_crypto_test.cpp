#include "zip_engine/zip_crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnix::zip {
namespace {

TEST(ZipCryptoTest, DecodeReversesEncode) {
  std::string plain = "The quick brown fox jumps over the lazy dog \x01\xFF";
  std::string data = plain;
  CZipCrypto writer;
  writer.InitKeys("s\xE9" "cret");
  writer.EncodeBuffer(reinterpret_cast<uint8_t*>(data.data()), data.size());
  EXPECT_NE(data, plain);
  CZipCrypto reader;
  reader.InitKeys("s\xE9" "cret");
  reader.DecodeBuffer(reinterpret_cast<uint8_t*>(data.data()), data.size());
  EXPECT_EQ(data, plain);
}

TEST(ZipCryptoTest, KeyScheduleMatchesTheTraditionalCipher) {
  // Key bytes for the empty password follow from the initial keys alone:
  // key2 = 0x34567890 gives t = 0x7892, (t * (t ^ 1)) >> 8 & 0xFF.
  CZipCrypto crypto;
  crypto.InitKeys("");
  uint32_t t = 0x7890 | 2;
  EXPECT_EQ(crypto.KeyByte(), static_cast<uint8_t>((t * (t ^ 1)) >> 8));
}

TEST(ZipCryptoTest, HeaderChecksThePassword) {
  const uint16_t dos_time = 0xA1B2;
  uint8_t header[kEncryptionHeaderSize];
  CZipCrypto writer;
  writer.MakeHeader("right", dos_time, header);
  uint8_t copy[kEncryptionHeaderSize];
  std::copy(std::begin(header), std::end(header), copy);
  CZipCrypto reader;
  EXPECT_TRUE(reader.CheckHeader("right", header, 0xA1));
  EXPECT_EQ(header[10], 0xB2);  // the time's low byte precedes the check byte
  int accepted = 0;
  for (const char* wrong : {"wrong", "Right", "righ", "right "}) {
    uint8_t attempt[kEncryptionHeaderSize];
    std::copy(std::begin(copy), std::end(copy), attempt);
    if (reader.CheckHeader(wrong, attempt, 0xA1)) ++accepted;
  }
  EXPECT_LE(accepted, 1);  // one check byte: a wrong password passes 1 time in 256
}

}  // namespace
}  // namespace quarnix::zip
