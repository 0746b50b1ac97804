#include "editor/core/text.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/unicode.h"

namespace editor {

namespace {

using base::unicode::charInfo;
using base::unicode::segmenter;

base::unicode::clusterLayout layoutInUse;
// Raised with each new layout, so that the column summaries of pieces made under another are
// worked out again.
std::atomic<int> layoutGeneration{1};

int stop(int tabStop) {
  return tabStop <= 0 ? 8 : tabStop;
}

long tabWidthAt(long col, int tabStop) {
  const long t = stop(tabStop);
  return t - col % t;
}

// The columns of a cluster of one code point.
int single(charInfo i, const base::unicode::clusterLayout& how) {
  if (how.firstOnly && i.cls() == base::unicode::breakClass::regional) return 2;
  return std::max(i.columns(), 1);
}

// A walk's end: the first cluster whose span holds the column asked for, and the column it
// starts at; or, when no cluster does, the end of the walk and the column reached there. A walk
// stopped by a limit that falls inside a cluster ends after that cluster.
struct walked {
  std::size_t i;
  long c;
};

// Walks the code points from..limit-1 of a line of one-byte code points, the first standing at
// column c. Below U+0100 every code point is a cluster of its own and only tabs are wider than
// one column, so it jumps from tab to tab.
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

// The same walk over a flat line of two- or four-byte elements (T is their type), cluster by
// cluster: a code point that certainly stands alone costs a table lookup, and only one that may
// join its neighbour is segmented by the rules. The line's start is a cluster's start; clusters
// end within the line.
template <class T>
walked walkWide(const Line& line, std::size_t from, std::size_t limit, long c, long col,
                int tabStop) {
  const unsigned char* p = line.elements();
  const std::size_t n = line.size();
  const base::unicode::clusterLayout& how = layoutInUse;
  auto at = [p](std::size_t k) {
    T v;
    std::memcpy(&v, p + sizeof(T) * k, sizeof(T));
    return static_cast<char32_t>(v);
  };
  if (from >= limit) return {from, c};
  const charInfo* bmp = base::unicode::bmpInfo();
  auto info = [bmp](char32_t r) { return r < 0x10000 ? bmp[r] : base::unicode::infoOf(r); };
  std::u32string joined;  // the code points of a cluster of several
  char32_t r = at(from);
  charInfo ri = info(r);
  std::size_t i = from;
  while (i < limit) {
    std::size_t j = i + 1;
    char32_t r2 = 0;
    charInfo i2;  // past the end: a code point that joins nothing
    if (j < n) {
      r2 = at(j);
      i2 = info(r2);
    }
    long w;
    if (r == U'\t') {
      w = tabWidthAt(c, tabStop);
    } else if (plainPair(ri, i2)) {
      w = ri.columns() + (ri.columns() == 0);
    } else if (j >= n || base::unicode::certainBreak(ri, i2)) {
      w = single(ri, how);
    } else {
      segmenter s;
      s.starts(r);
      joined.assign(1, r);
      for (; j < n; ++j) {
        r2 = at(j);
        if (s.starts(r2)) break;
        joined.push_back(r2);
      }
      if (j < n) i2 = info(r2);
      w = base::unicode::clusterColumns(joined, how);
    }
    if (col < c + w) return {i, c};
    c += w;
    i = j;
    r = r2;
    ri = i2;
  }
  return {i, c};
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
// this tab stop and layout if it was not). A tab begins and ends a cluster, so after the first
// one the walk stands on a tab stop, wherever the piece began.
long pieceEnd(const Line& text, PieceColumns& s, long c, int tabStop, int layout) {
  tabStop = stop(tabStop);
  long before, after;
  bool hasTab;
  {
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.tabStop != tabStop || s.layout != layout) {
      const std::size_t t = firstTab(text);
      s.before = walkFlat(text, 0, t, 0, LONG_MAX, tabStop).c;
      s.hasTab = t < text.size();
      s.after = s.hasTab ? walkFlat(text, t + 1, text.size(), 0, LONG_MAX, tabStop).c : 0;
      s.tabStop = tabStop;
      s.layout = layout;
    }
    before = s.before;
    after = s.after;
    hasTab = s.hasTab;
  }
  if (!hasTab) return c + before;
  c += before;
  return c + tabWidthAt(c, tabStop) + after;
}

// The slow walk of a whole line, cluster by cluster, for a line kept in pieces where a cluster
// runs from one piece into the next.
std::pair<int, int> walkAll(const Line& line, std::size_t limit, long col, int tabStop) {
  clusterWalk w(line, 0, 0, tabStop);
  clusterWalk::cluster k;
  long c = 0;
  while (w.next(k)) {
    if (k.from >= limit) break;
    if (col < k.col + k.width) return {static_cast<int>(k.from), k.col};
    c = k.col + k.width;
    if (k.to >= limit) return {static_cast<int>(k.to), static_cast<int>(c)};
  }
  return {static_cast<int>(std::min(limit, line.size())), static_cast<int>(c)};
}

// Whether two pieces of a line meet where one cluster ends and the next begins, as the rope's
// cuts see to but in a line of little else than marks or flags.
bool seamIsBoundary(const Line& line, const Line::Piece& before, const Line::Piece& p) {
  const charInfo a = base::unicode::infoOf((*before.text)[before.text->size() - 1]);
  const charInfo b = base::unicode::infoOf((*p.text)[0]);
  return base::unicode::certainBreak(a, b) || atBoundary(line, p.start);
}

std::pair<int, int> walk(const Line& line, std::size_t limit, long col, int tabStop) {
  auto out = [](walked w, std::size_t base) {
    return std::pair<int, int>{static_cast<int>(base + w.i), static_cast<int>(w.c)};
  };
  if (!line.rope()) return out(walkFlat(line, 0, limit, 0, col, tabStop), 0);
  // The pieces' summaries add up, and a walk within a piece ends there, only where clusters
  // end with their pieces; elsewhere the line is walked whole.
  // Below U+0100 every code point is a cluster of its own: pieces of those meet at a boundary.
  auto meet = [&](const Line::Piece& before, const Line::Piece& p) {
    return (before.text->elem() == 1 && p.text->elem() == 1) || seamIsBoundary(line, before, p);
  };
  const int layout = layoutGeneration.load(std::memory_order_relaxed);
  long c = 0;
  Line::Piece before{};
  for (std::size_t k = 0, n = line.pieceCount(); k < n; ++k) {
    const Line::Piece p = line.piece(k);
    if (p.start >= limit) break;
    if (k > 0 && !meet(before, p)) return walkAll(line, limit, col, tabStop);
    before = p;
    const std::size_t size = p.text->size();
    if (p.start + size <= limit) {
      const long end = pieceEnd(*p.text, *p.cols, c, tabStop, layout);
      if (col >= end) {
        c = end;
        continue;
      }
    }
    if (k + 1 < n && !meet(p, line.piece(k + 1))) {
      return walkAll(line, limit, col, tabStop);
    }
    return out(walkFlat(*p.text, 0, std::min(size, limit - p.start), c, col, tabStop), p.start);
  }
  return {static_cast<int>(limit), static_cast<int>(c)};
}

}  // namespace

void setClusterLayout(const base::unicode::clusterLayout& how) {
  if (how == layoutInUse) return;
  layoutInUse = how;
  layoutGeneration.fetch_add(1, std::memory_order_relaxed);
}

const base::unicode::clusterLayout& clusterLayout() {
  return layoutInUse;
}

int runeWidth(char32_t r) {
  return single(base::unicode::infoOf(r), layoutInUse);
}

int clusterWidth(std::u32string_view cluster) {
  if (cluster.size() == 1) return runeWidth(cluster[0]);
  return base::unicode::clusterColumns(cluster, layoutInUse);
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

bool atBoundary(const Line& line, std::size_t i) {
  if (i == 0 || i >= line.size() || line.elem() == 1) return true;
  if (base::unicode::certainBreak(base::unicode::infoOf(line[i - 1]),
                                  base::unicode::infoOf(line[i]))) {
    return true;
  }
  return clusterStart(line, i) == i;
}

std::size_t clusterStart(const Line& line, std::size_t i) {
  if (i >= line.size()) return line.size();
  if (line.elem() == 1) return i;
  // Back to a boundary no earlier text can move, then forward by the rules.
  std::size_t k = i;
  while (k > 0 && !base::unicode::certainBreak(base::unicode::infoOf(line[k - 1]),
                                               base::unicode::infoOf(line[k]))) {
    --k;
  }
  segmenter s;
  std::size_t start = k;
  for (std::size_t m = k; m <= i; ++m) {
    if (s.starts(line[m])) start = m;
  }
  return start;
}

std::size_t clusterEnd(const Line& line, std::size_t i) {
  const std::size_t n = line.size();
  if (i >= n) return n;
  if (line.elem() == 1) return i + 1;
  const char32_t r = line[i];
  if (i + 1 >= n || r == U'\t' ||
      base::unicode::certainBreak(base::unicode::infoOf(r), base::unicode::infoOf(line[i + 1]))) {
    return i + 1;
  }
  // No boundary lies between the cluster's start and i, so the first one the rules find after
  // its start is its end.
  segmenter s;
  std::size_t m = clusterStart(line, i);
  s.starts(line[m]);
  for (++m; m < n; ++m) {
    if (s.starts(line[m])) return m;
  }
  return n;
}

bool clusterWalk::next(cluster& c) {
  const std::size_t n = line_.size();
  if (i_ >= n) return false;
  // Each code point is read once: the one after a cluster, read to find its end, starts the next.
  const char32_t r = ahead_ ? *ahead_ : line_[i_];
  ahead_.reset();
  c.from = i_;
  c.col = col_;
  c.to = i_ + 1;
  if (r == U'\t') {
    c.width = tabWidth(col_, tabStop_);
  } else if (line_.elem() == 1) {
    c.width = 1;
  } else {
    const charInfo ri = base::unicode::infoOf(r);
    c.width = single(ri, layoutInUse);
    if (c.to < n) {
      ahead_ = line_[c.to];
      // Most code points stand alone: the rules are asked only where one may join the next.
      if (!base::unicode::certainBreak(ri, base::unicode::infoOf(*ahead_))) {
        segmenter s;
        s.starts(r);
        std::u32string joined(1, r);
        while (c.to < n && !s.starts(*ahead_)) {
          joined.push_back(*ahead_);
          ahead_ = ++c.to < n ? std::optional<char32_t>(line_[c.to]) : std::nullopt;
        }
        c.width = clusterWidth(joined);
      }
    }
  }
  i_ = c.to;
  col_ += c.width;
  return true;
}

bool isWord(char32_t r) {
  return r == U'_' || base::unicode::isLetterOrDigit(r);
}

}  // namespace editor
