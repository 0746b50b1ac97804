// No utf8proc on Windows: the tables generated from it serve instead.
#include "base/unicode.h"

namespace base::unicode {

bool isLetterOrDigit(char32_t r) noexcept {
  if (r < 0x80) return (r >= U'0' && r <= U'9') || ((r | 0x20) >= U'a' && (r | 0x20) <= U'z');
  return tables::isLetterOrDigit(r);
}

char32_t toLowerSimple(char32_t r) noexcept {
  if (r < 0x80) return (r >= U'A' && r <= U'Z') ? r + 32 : r;
  return tables::toLowerSimple(r);
}

char32_t toUpperSimple(char32_t r) noexcept {
  if (r < 0x80) return (r >= U'a' && r <= U'z') ? r - 32 : r;
  return tables::toUpperSimple(r);
}

}  // namespace base::unicode
