/*
 * Converts text between UTF-8 and UTF-16 in one pass each way, copying ASCII directly and leaving
 * other UTF-8 work to base/utf8.h.
 */
#include "base/utf16.h"

#include "base/utf8.h"

namespace base::utf16 {

std::u16string fromUTF8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    const utf8::Decoded d = utf8::decodeOne(s, i);
    i += d.len;
    if (d.r < 0x10000) {
      out.push_back(static_cast<char16_t>(d.r));
    } else {
      // U+1F600 leaves v = 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
      const char32_t v = d.r - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
  }
  return out;
}

std::string toUTF8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
               s[i + 1] <= 0xDFFF) {
      utf8::append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
      ++i;
    } else {
      utf8::append(out, u);  // a lone surrogate comes out as U+FFFD
    }
  }
  return out;
}

}  // namespace base::utf16
