/*
 * Converts between UTF-8 bytes and code points. Decoding rests on decodeOne, whose length tells
 * each loop how far to step, and encoding rests on append. The plain functions turn malformed
 * input into Replacement, while the raw ones carry each bad byte as a stray value that appendRaw
 * writes as one byte.
 */
#include "base/utf8.h"

namespace base::utf8 {

// The index i must be below s.size(). A failure has length 1, so callers move on and try again at
// the very next byte.
Decoded decodeOne(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  const Decoded bad{Replacement, 1, false};
  std::size_t len;
  char32_t r;
  char32_t min;
  // C0 and C1 could only begin overlong forms, and F5 upwards only values beyond U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, r = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, r = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, r = b0 & 0x07, min = 0x10000;
  } else {
    return bad;
  }
  if (i + len > s.size()) return bad;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return bad;
    // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    r = (r << 6) | (b & 0x3F);
  }
  // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 gives 0xD800,
  // a surrogate.
  if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return bad;
  return {r, len, true};
}

bool valid(std::string_view s) noexcept {
  for (std::size_t i = 0; i < s.size();) {
    // ASCII runs are the common case in text files; skip them a byte at a time without decoding.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = decodeOne(s, i);
    if (!d.ok) return false;
    i += d.len;
  }
  return true;
}

std::u32string decode(std::string_view s) {
  std::u32string out;
  // Enough for any input, as each code point uses up at least one byte.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decodeOne(s, i);
    out.push_back(d.r);
    i += d.len;
  }
  return out;
}

void append(std::string& out, char32_t r) {
  if (r >= 0xD800 && r <= 0xDFFF) r = Replacement;
  if (r < 0x80) {
    out.push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (r >> 6)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (r >> 12)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (r >> 18)));
    out.push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    append(out, Replacement);
  }
}

std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t r : s)
    append(out, r);
  return out;
}

std::u32string decodeRaw(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decodeOne(s, i);
    // A failed decode covers one byte, so s[i] is all there is to keep.
    out.push_back(d.ok ? d.r : strayOf(static_cast<unsigned char>(s[i])));
    i += d.len;
  }
  return out;
}

void appendRaw(std::string& out, char32_t r) {
  // Tested first, because append would encode or replace the value instead of writing its single
  // byte.
  if (isStray(r)) {
    out.push_back(static_cast<char>(strayByte(r)));
  } else {
    append(out, r);
  }
}

std::string encodeRaw(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t r : s)
    appendRaw(out, r);
  return out;
}

std::string strict(std::string s) {
  if (valid(s)) return s;
  return encode(decode(s));
}

}  // namespace base::utf8
