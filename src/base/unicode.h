// The Unicode classes the editor needs: which characters make up words, and simple
// (one-to-one) case mappings. Use these rather than a Unicode library directly: on POSIX they
// call utf8proc, and on Windows, where no such library is at hand, they read tables generated
// from the same utf8proc (unicode_tables.cpp, made by scripts/gen-unicode-tables).
#pragma once

#include <cstdint>
#include <string_view>

namespace base::unicode {

// isLetterOrDigit: the general category is a letter (Lu, Ll, Lt, Lm, Lo) or a decimal digit
// (Nd).
bool isLetterOrDigit(char32_t r) noexcept;

// toLowerSimple and toUpperSimple map one code point to one code point (U+0130 to i, not to
// i and a combining dot); a character without a mapping is returned as it is.
char32_t toLowerSimple(char32_t r) noexcept;
char32_t toUpperSimple(char32_t r) noexcept;

// The generated tables themselves, on every platform, so that they can be checked against
// utf8proc where it is installed.
namespace tables {

struct range {
  char32_t first, last;
};

// caseRun maps first, first + stride, ... up to last by adding delta; code points in between
// that are off the stride are not in the run.
struct caseRun {
  char32_t first, last;
  std::int32_t delta;
  std::uint32_t stride;
};

extern const std::string_view utf8procVersion;  // the utf8proc the tables come from
extern const std::string_view unicodeVersion;

bool isLetterOrDigit(char32_t r) noexcept;
char32_t toLowerSimple(char32_t r) noexcept;
char32_t toUpperSimple(char32_t r) noexcept;

}  // namespace tables

}  // namespace base::unicode
