#include "base/sha256.h"

#include <openssl/evp.h>

namespace base {

Sha256Digest sha256(std::string_view data) noexcept {
  Sha256Digest digest{};
  unsigned int len = 0;
  // Only an allocation failure inside libcrypto could make this fail; the digest then stays zero.
  EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_sha256(), nullptr);
  return digest;
}

}  // namespace base
