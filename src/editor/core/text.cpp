#include "editor/core/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/unicode.h"
#include "base/width.h"

namespace editor {

namespace {

int stop(int tabStop) {
  return tabStop <= 0 ? 8 : tabStop;
}

// Walks a line of one-byte code points, where only tabs are wider than one column, jumping from
// tab to tab. Calls done(index, start) for the first code point whose span holds `col` (at most
// `limit` code points are walked) and returns what it returns; past them done(limit, width).
template <class Done>
std::pair<int, int> walkNarrow(std::string_view s, std::size_t limit, long col, int tabStop,
                               Done done) {
  const char* p = s.data();
  std::size_t i = 0;
  long c = 0;
  while (i < limit) {
    const void* t = std::memchr(p + i, '\t', limit - i);
    const std::size_t tab = t ? static_cast<std::size_t>(static_cast<const char*>(t) - p) : limit;
    const std::size_t seg = tab - i;
    if (col < c + static_cast<long>(seg)) return done(i + (col - c), col);
    c += static_cast<long>(seg);
    i = tab;
    if (i == limit) break;
    const int w = tabWidth(static_cast<int>(c), tabStop);
    if (col < c + w) return done(i, c);
    c += w;
    ++i;
  }
  return done(limit, c);
}

std::pair<int, int> pairOf(std::size_t i, long c) {
  return {static_cast<int>(i), static_cast<int>(c)};
}

// The same walk over a line of two- or four-byte elements (T is their type), one code point at a
// time.
template <class T>
std::pair<int, int> walkWide(const Line& line, std::size_t limit, long col, int tabStop) {
  const unsigned char* p = line.elements();
  long c = 0;
  for (std::size_t i = 0; i < limit; ++i) {
    T v;
    std::memcpy(&v, p + sizeof(T) * i, sizeof(T));
    const char32_t r = v;
    const int w = r == U'\t' ? tabWidth(static_cast<int>(c), tabStop) : runeWidth(r);
    if (col < c + w) return pairOf(i, c);
    c += w;
  }
  return pairOf(limit, c);
}

std::pair<int, int> walk(const Line& line, std::size_t limit, long col, int tabStop) {
  switch (line.elem()) {
    case 1:
      return walkNarrow(line.narrow(), limit, col, tabStop, pairOf);
    case 2:
      return walkWide<std::uint16_t>(line, limit, col, tabStop);
    default:
      return walkWide<char32_t>(line, limit, col, tabStop);
  }
}

}  // namespace

int runeWidth(char32_t r) {
  return base::unicode::isWide(r) ? 2 : 1;
}

int tabWidth(int col, int tabStop) {
  const int t = stop(tabStop);
  const int m = col % t;
  return t - (m < 0 ? m + t : m);
}

int width(char32_t r, int col, int tabStop) {
  return r == U'\t' ? tabWidth(col, tabStop) : runeWidth(r);
}

int lineWidth(const Line& line, int tabStop) {
  return indexCol(line, static_cast<int>(line.size()), tabStop);
}

std::pair<int, int> colIndex(const Line& line, int col, int tabStop) {
  if (col < 0) return {0, 0};
  return walk(line, line.size(), col, tabStop);
}

int indexCol(const Line& line, int i, int tabStop) {
  const std::size_t limit = static_cast<std::size_t>(std::clamp<long>(i, 0, line.size()));
  return walk(line, limit, LONG_MAX, tabStop).second;
}

bool isWord(char32_t r) {
  return r == U'_' || base::unicode::isLetterOrDigit(r);
}

}  // namespace editor
