// UTF-8 decoding and encoding. The editor holds text as code points; bytes from files, the
// terminal and the clipboard pass through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::utf8 {

inline constexpr char32_t Replacement = 0xFFFD;

// decodeOne reads the sequence that starts at s[i]. It returns the code point and its length in
// bytes; a byte that does not begin a well-formed sequence (overlong forms, surrogates and values
// above U+10FFFF included) gives U+FFFD with length 1. Precondition: i < s.size().
struct Decoded {
  char32_t r;
  std::size_t len;
  bool ok;
};
Decoded decodeOne(std::string_view s, std::size_t i) noexcept;

// valid tells whether every sequence of s is well-formed.
bool valid(std::string_view s) noexcept;

// decode turns bytes into code points, each malformed byte becoming U+FFFD.
std::u32string decode(std::string_view s);

// append writes the UTF-8 form of r; a surrogate or a value above U+10FFFF is written as U+FFFD.
void append(std::string& out, char32_t r);
std::string encode(std::u32string_view s);

}  // namespace base::utf8
