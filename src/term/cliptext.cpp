#include "term/cliptext.h"

#include "base/utf16.h"

namespace term {

std::u16string clipboardUnits(std::string_view text) {
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16 + 1);
  for (char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  std::u16string units = base::utf16::fromUTF8(crlf);
  units.push_back(0);
  return units;
}

std::string clipboardText(const char16_t* units, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && units[n] != 0)
    ++n;
  // A character the limit cuts in two goes whole, rather than as a U+FFFD that nobody copied.
  if (n == limit && n > 0 && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
  return base::utf16::toUTF8(std::u16string_view(units, n));
}

}  // namespace term
