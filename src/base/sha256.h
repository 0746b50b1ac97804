// The SHA-256 digest: nettle computes it on POSIX, the system's crypto API on Windows; this facade
// keeps that choice in one file per platform.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace base {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data) noexcept;

}  // namespace base
