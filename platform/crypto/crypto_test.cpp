/*
 * Checks the hash and cipher wrappers against fixed expected hex, using the web input helper
 * HexText to print bytes.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/http/web_input.h"

namespace quarnix::platform {
namespace {

// Reinterprets the unsigned bytes as chars so HexText can format them.
std::string Hex(const unsigned char* bytes, std::size_t count) {
  return HexText(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

TEST(Md5, MatchesTheKnownDigests) {
  Md5Digest empty = HashMd5("");
  EXPECT_EQ(Hex(empty.data(), empty.size()), "d41d8cd98f00b204e9800998ecf8427e");
  Md5Digest abc = HashMd5("abc");
  EXPECT_EQ(Hex(abc.data(), abc.size()), "900150983cd24fb0d6963f7d28e17f72");
}

// The derivation and cipher check that Windows' default provider gives for this digest.
TEST(Rc4, DerivesTheDefaultProviderKeyAndEncryptsTheCheckBytes) {
  const Md5Digest digest = {0x73, 0x40, 0xe6, 0xe2, 0x74, 0xb8, 0xea, 0x39,
                            0x93, 0x95, 0xaa, 0x29, 0xd6, 0x38, 0xb5, 0x2a};
  const Rc4Key key = DeriveRc4Key(digest);
  // The derived key holds only the leading digest bytes, followed by zeros.
  EXPECT_EQ(Hex(key.data(), key.size()), "7340e6e2740000000000000000000000");

  // Thirty-two bytes counting up from zero make a plaintext that includes zero bytes.
  std::string bytes;
  for (int i = 0; i < 0x20; ++i) bytes += static_cast<char>(i);
  Rc4Transform(key, &bytes);
  EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
            "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9");

  // Applying the same key again restores the plaintext, which shows the transform is its own
  // inverse.
  Rc4Transform(key, &bytes);
  for (int i = 0; i < 0x20; ++i) EXPECT_EQ(bytes[i], static_cast<char>(i));
}

TEST(Rc4, LeavesAnEmptyTextEmpty) {
  std::string bytes;
  // Transforming empty text must leave it empty rather than fail.
  Rc4Transform(DeriveRc4Key(HashMd5("x")), &bytes);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace quarnix::platform
