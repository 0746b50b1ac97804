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

long tabWidthAt(long col, int tabStop) {
  const long t = stop(tabStop);
  return t - col % t;
}

// A walk's end: the first code point whose span holds the column asked for, and the column it
// starts at; or, when no code point does, the end of the walk and the column reached there.
struct walked {
  std::size_t i;
  long c;
};

// Walks the code points from..limit-1 of a line of one-byte code points, the first standing at
// column c. Only tabs are wider than one column there, so it jumps from tab to tab.
walked walkNarrow(const Line& line, std::size_t from, std::size_t limit, long c, long col,
                  int tabStop) {
  const char* p = line.narrow().data();
  std::size_t i = from;
  while (i < limit) {
    const void* t = std::memchr(p + i, '\t', limit - i);
    const std::size_t tab = t ? static_cast<std::size_t>(static_cast<const char*>(t) - p) : limit;
    const std::size_t seg = tab - i;
    if (col < c + static_cast<long>(seg)) return {i + static_cast<std::size_t>(col - c), col};
    c += static_cast<long>(seg);
    i = tab;
    if (i == limit) break;
    const long w = tabWidthAt(c, tabStop);
    if (col < c + w) return {i, c};
    c += w;
    ++i;
  }
  return {limit, c};
}

// The same walk over a line of two- or four-byte elements (T is their type), one code point at a
// time.
template <class T>
walked walkWide(const Line& line, std::size_t from, std::size_t limit, long c, long col,
                int tabStop) {
  const unsigned char* p = line.elements();
  for (std::size_t i = from; i < limit; ++i) {
    T v;
    std::memcpy(&v, p + sizeof(T) * i, sizeof(T));
    const char32_t r = v;
    const long w = r == U'\t' ? tabWidthAt(c, tabStop) : runeWidth(r);
    if (col < c + w) return {i, c};
    c += w;
  }
  return {limit, c};
}

// The walk over a flat line.
walked walkFlat(const Line& line, std::size_t from, std::size_t limit, long c, long col,
                int tabStop) {
  switch (line.elem()) {
    case 1:
      return walkNarrow(line, from, limit, c, col, tabStop);
    case 2:
      return walkWide<std::uint16_t>(line, from, limit, c, col, tabStop);
    default:
      return walkWide<char32_t>(line, from, limit, c, col, tabStop);
  }
}

std::size_t firstTab(const Line& line) {
  if (const std::string_view b = line.narrow(); !b.empty()) {
    const std::size_t t = b.find('\t');
    return t == std::string_view::npos ? line.size() : t;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == U'\t') return i;
  }
  return line.size();
}

// The column at which a piece that starts at column c ends, from its summary (computed now for
// this tab stop if it was not).
long pieceEnd(const Line& text, PieceColumns& s, long c, int tabStop) {
  tabStop = stop(tabStop);
  long before, after;
  bool hasTab;
  {
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.tabStop != tabStop) {
      const std::size_t t = firstTab(text);
      s.before = walkFlat(text, 0, t, 0, LONG_MAX, tabStop).c;
      s.hasTab = t < text.size();
      // After its first tab the walk stands on a tab stop, wherever the piece began.
      s.after = s.hasTab ? walkFlat(text, t + 1, text.size(), 0, LONG_MAX, tabStop).c : 0;
      s.tabStop = tabStop;
    }
    before = s.before;
    after = s.after;
    hasTab = s.hasTab;
  }
  if (!hasTab) return c + before;
  c += before;
  return c + tabWidthAt(c, tabStop) + after;
}

std::pair<int, int> walk(const Line& line, std::size_t limit, long col, int tabStop) {
  auto out = [](walked w, std::size_t base) {
    return std::pair<int, int>{static_cast<int>(base + w.i), static_cast<int>(w.c)};
  };
  if (!line.rope()) return out(walkFlat(line, 0, limit, 0, col, tabStop), 0);
  long c = 0;
  for (std::size_t k = 0, n = line.pieceCount(); k < n; ++k) {
    const Line::Piece p = line.piece(k);
    if (p.start >= limit) break;
    const std::size_t size = p.text->size();
    if (p.start + size <= limit) {
      const long end = pieceEnd(*p.text, *p.cols, c, tabStop);
      if (col >= end) {
        c = end;
        continue;
      }
    }
    return out(walkFlat(*p.text, 0, std::min(size, limit - p.start), c, col, tabStop), p.start);
  }
  return {static_cast<int>(limit), static_cast<int>(c)};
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
