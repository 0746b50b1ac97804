// Reading numbers that people typed or wrote into a file: white space around them is forgiven,
// anything else is not.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace base {

inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// trimSpace drops ASCII white space from both ends.
inline std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && isSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

// parseDecimal reads an optional sign followed by at least one decimal digit, and nothing else,
// as a 64-bit integer. A value outside that range is no number.
inline std::optional<std::int64_t> parseDecimal(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Accumulate as a negative number, whose range is one larger, so that the minimum fits.
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    if (v < (lo + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (!neg) {
    if (v == lo) return std::nullopt;
    v = -v;
  }
  return v;
}

}  // namespace base
