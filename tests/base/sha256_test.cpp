/*
 * Compares sha256 with known digests, first rendering the result as lowercase hex so that a
 * mismatch prints as readable text.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

std::string hex(const Sha256Digest& d) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : d) {
    // The high nibble goes first, so 0xba becomes "ba".
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace base
