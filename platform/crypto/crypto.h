// The CryptoAPI pieces the stored secrets need, on nettle: an MD5 hash, the RC4 key the default
// PROV_RSA_FULL provider derives from it, and the RC4 cipher. None of them can fail.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quarnix::platform {

inline constexpr std::size_t kMd5DigestSize = 16;
inline constexpr std::size_t kRc4KeySize = 16;
using Md5Digest = std::array<unsigned char, kMd5DigestSize>;
using Rc4Key = std::array<unsigned char, kRc4KeySize>;

Md5Digest HashMd5(std::string_view bytes);

// CryptDeriveKey(CALG_RC4) without a length or salt: the provider's default RC4 key is 40 bits,
// taken from the start of the digest, followed by its default 11 zero bytes of salt.
Rc4Key DeriveRc4Key(const Md5Digest& digest);

// RC4 over `bytes` in place; encrypting and decrypting are the same operation. The length never
// changes, and zero bytes are data like any other.
void Rc4Transform(const Rc4Key& key, std::string* bytes);

}  // namespace quarnix::platform
