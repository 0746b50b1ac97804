// UTF-8 decoding and encoding. The editor holds text as code points; bytes from files, the
// terminal and the clipboard pass through here.
//
// Two kinds of text go through it. What comes from outside (the terminal, the clipboard, a paste)
// and what goes outside (the terminal, the clipboard, a printer) is strict: a malformed byte is
// U+FFFD. A document's text is raw: it is made of a file's bytes, and a byte that is no part of a
// well-formed sequence (a Latin-1 letter in a UTF-8 file, say) is a stray byte that must be
// written back as itself. In code points a stray byte is the low surrogate 0xDC00 plus its value
// (U+DC80..U+DCFF: every byte below 0x80 is well-formed). A surrogate is no character, and no
// strict decoding gives one, so nothing typed or pasted can pose as a byte of the file; in the
// raw UTF-8 of a document's text (what Text() gives, and what a file is decoded to) a stray byte
// is that byte again.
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

// The code point that holds the stray byte b (0x80..0xFF), and back.
constexpr bool isStray(char32_t r) {
  return r >= 0xDC80 && r <= 0xDCFF;
}
constexpr char32_t strayOf(unsigned char b) {
  return 0xDC00 + b;
}
constexpr unsigned char strayByte(char32_t r) {
  return static_cast<unsigned char>(r - 0xDC00);
}

// decodeRaw is decode for raw text: a byte that begins no well-formed sequence becomes its stray
// code point instead of U+FFFD, so every byte is kept.
std::u32string decodeRaw(std::string_view s);
// appendRaw is append for raw text: a stray code point is written as its byte (any other
// surrogate, and a value above U+10FFFF, as U+FFFD). decodeRaw gives back what encodeRaw was given
// unless stray bytes written side by side make a well-formed sequence, as they would in a file.
void appendRaw(std::string& out, char32_t r);
std::string encodeRaw(std::u32string_view s);

// strict gives raw text as strict text: each stray byte becomes U+FFFD. Valid text is handed back
// as it came.
std::string strict(std::string s);

}  // namespace base::utf8
