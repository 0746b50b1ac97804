#include "base/sha256.h"

// nettle's SHA-256 alone is a small library that loads in a fraction of the time a general crypto
// library takes, and the digest only ever names recovery copies.
#include <nettle/sha2.h>

namespace base {

Sha256Digest sha256(std::string_view data) noexcept {
  Sha256Digest digest{};
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
  sha256_digest(&ctx, digest.size(), digest.data());
  return digest;
}

}  // namespace base
