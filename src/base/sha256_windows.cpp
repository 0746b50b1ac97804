// SHA-256 through the Windows crypto API (CNG).
#include "base/win.h"
// win.h first: bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <algorithm>

#include "base/sha256.h"

namespace base {

Sha256Digest sha256(std::string_view data) noexcept {
  Sha256Digest digest{};
  // Only a system without CNG's SHA-256 could make this fail; the digest then stays zero.
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (::BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
    return digest;
  }
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (::BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
    bool ok = true;
    for (std::string_view rest = data; ok && !rest.empty();) {
      const auto n = static_cast<ULONG>(std::min<std::size_t>(rest.size(), 1u << 30));
      ok = ::BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(rest.data())), n, 0) ==
           0;
      rest.remove_prefix(n);
    }
    if (ok) ::BCryptFinishHash(hash, digest.data(), ULONG(digest.size()), 0);
    ::BCryptDestroyHash(hash);
  }
  ::BCryptCloseAlgorithmProvider(alg, 0);
  return digest;
}

}  // namespace base
