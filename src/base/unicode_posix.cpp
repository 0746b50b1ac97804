/*
 * Classifies and case-maps code points, answering ASCII with plain comparisons and passing the
 * rest to utf8proc.
 */
#include <utf8proc.h>

#include "base/unicode.h"

namespace base::unicode {

bool isLetterOrDigit(char32_t r) noexcept {
  // Setting bit 0x20 folds capitals onto small letters, so one range test serves both: 'A' (0x41)
  // becomes 0x61, while '[' (0x5B) becomes 0x7B, just past 'z'.
  if (r < 0x80) return (r >= U'0' && r <= U'9') || ((r | 0x20) >= U'a' && (r | 0x20) <= U'z');
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

char32_t toLowerSimple(char32_t r) noexcept {
  if (r < 0x80) return (r >= U'A' && r <= U'Z') ? r + 32 : r;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(r)));
}

char32_t toUpperSimple(char32_t r) noexcept {
  if (r < 0x80) return (r >= U'a' && r <= U'z') ? r - 32 : r;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(r)));
}

}  // namespace base::unicode
