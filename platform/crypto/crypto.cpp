/*
 * Wraps nettle's MD5 and ARCFOUR for the CryptoAPI-style functions in the header. Each call uses a
 * fresh context on the stack, so calls share no state.
 */
#include "platform/crypto/crypto.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>

namespace quarnix::platform {

namespace {
constexpr std::size_t kDefaultRc4KeyBytes = 5;  // 40 bits
}  // namespace

Md5Digest HashMd5(std::string_view bytes) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  Md5Digest digest;
  md5_digest(&context, digest.size(), digest.data());
  return digest;
}

Rc4Key DeriveRc4Key(const Md5Digest& digest) {
  Rc4Key key{};  // the salt: zero bytes after the key proper
  // Only the first five digest bytes are copied, and the rest of the key keeps the zeros set at
  // initialization.
  for (std::size_t i = 0; i < kDefaultRc4KeyBytes; ++i) key[i] = digest[i];
  return key;
}

void Rc4Transform(const Rc4Key& key, std::string* bytes) {
  arcfour_ctx context;
  arcfour_set_key(&context, key.size(), key.data());
  auto* data = reinterpret_cast<uint8_t*>(bytes->data());
  // Input and output are the same buffer, so the text is replaced in place and its length does not
  // change.
  arcfour_crypt(&context, bytes->size(), data, data);
}

}  // namespace quarnix::platform
