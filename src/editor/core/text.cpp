#include "editor/core/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/unicode.h"

namespace editor {

namespace {

struct Range {
  char32_t lo, hi;
};

// The East Asian Wide and Fullwidth ranges the editor uses, whatever the Unicode version says.
constexpr std::array<Range, 120> wide{{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x2E99},
    {0x2E9B, 0x2EF3},   {0x2F00, 0x2FD5},   {0x2FF0, 0x303E},   {0x3041, 0x3096},
    {0x3099, 0x30FF},   {0x3105, 0x312F},   {0x3131, 0x318E},   {0x3190, 0x31E3},
    {0x31EF, 0x321E},   {0x3220, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA48C},
    {0xA490, 0xA4C6},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE52},   {0xFE54, 0xFE66},   {0xFE68, 0xFE6B},
    {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x16FF0, 0x16FF1},
    {0x17000, 0x187F7}, {0x18800, 0x18CD5}, {0x18D00, 0x18D08}, {0x1AFF0, 0x1AFF3},
    {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122}, {0x1B132, 0x1B132},
    {0x1B150, 0x1B152}, {0x1B155, 0x1B155}, {0x1B164, 0x1B167}, {0x1B170, 0x1B2FB},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251},
    {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C},
    {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
    {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC},
    {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
    {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF},
    {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA7C},
    {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB},
    {0x1FAE0, 0x1FAE8}, {0x1FAF0, 0x1FAF8}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
}};

// The basic plane's wide characters as a bit table, so that long lines of a wide script cost a
// load and a shift a character.
constexpr std::array<std::uint64_t, 0x10000 / 64> wideBMP = [] {
  std::array<std::uint64_t, 0x10000 / 64> bits{};
  for (const Range& g : wide) {
    for (char32_t c = g.lo; c <= g.hi && c < 0x10000; ++c)
      bits[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  return bits;
}();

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
  if (r <= 0x10FF) return 1;
  if (r < 0x10000) return (wideBMP[r / 64] >> (r % 64)) & 1 ? 2 : 1;
  const auto it = std::lower_bound(wide.begin(), wide.end(), r,
                                   [](const Range& g, char32_t v) { return g.hi < v; });
  return it != wide.end() && r >= it->lo ? 2 : 1;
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
