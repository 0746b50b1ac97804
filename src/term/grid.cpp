#include "term/grid.h"

#include <string>

#include "base/grapheme.h"
#include "base/width.h"

namespace term {

namespace {

// Stand-ins for characters that a terminal would not show in a cell of their own. Each stays one
// cell wide, so the rest of the row keeps its columns; the editor counts every one of them as one
// column too.
constexpr std::int32_t unprintable = '?';       // control codes, and what is no character at all
constexpr std::int32_t markStandIn = 0x25CC;    // dotted circle: a combining mark without its base
constexpr std::int32_t formatStandIn = 0xFFFD;  // a format or bidirectional control, never obeyed

}  // namespace

namespace {

// Code points that would act on the terminal instead of being shown, C1 ones included (some
// terminals take U+009B as CSI); surrogates and values beyond Unicode have no UTF-8 form.
bool unshowable(std::int32_t r) {
  return r < 32 || (r >= 127 && r < 160) || (r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF;
}

bool isFormat(char32_t r) {
  return base::unicode::invisibleKind(r) == base::unicode::invisible::format;
}

// A format character that is a cluster of its own, never part of one.
bool standsAlone(char32_t r) {
  return isFormat(r) && base::unicode::infoOf(r).cls() == base::unicode::breakClass::control;
}

// Whether the cells after x that a character w columns wide covers are there to cover.
bool covers(const screen::Cell* row, std::intptr_t x, std::intptr_t cols, int w) {
  for (int k = 1; k < w; ++k) {
    if (x + k >= cols || row[x + k].R != 0) return false;
  }
  return true;
}

}  // namespace

namespace {

// shownAt for a cell that holds no printable ASCII character.
[[gnu::noinline]] shownCell shownLookedUp(const screen::Cell* row, std::intptr_t x,
                                          std::intptr_t cols,
                                          const base::unicode::clusterLayout& how) {
  screen::Cell c = row[x];
  const std::int32_t r = c.R;
  auto standIn = [&](std::int32_t s) {
    c.R = s;
    return shownCell{c, 1};
  };
  // A right half with no wide character before it: a blank in its own rendition.
  if (r == 0) return standIn(' ');
  if (!screen::IsCluster(r)) {
    if (unshowable(r)) return standIn(unprintable);
    const base::unicode::charInfo info = base::unicode::infoOf(static_cast<char32_t>(r));
    // Format characters are never obeyed: one that is a character of its own, or a joiner with
    // nothing to join, shows as the replacement character. A mark with nothing to stand on would
    // land on the cell before: it is shown on a dotted circle.
    if (info.cls() == base::unicode::breakClass::control) return standIn(formatStandIn);
    int w = info.columns();
    if (w == 0) {
      if (isFormat(static_cast<char32_t>(r))) return standIn(formatStandIn);
      const char32_t marked[] = {static_cast<char32_t>(markStandIn), static_cast<char32_t>(r)};
      c.R = screen::Cluster(std::u32string_view(marked, 2));
      w = 1;
    } else if (how.firstOnly && info.cls() == base::unicode::breakClass::regional) {
      w = 2;
    }
    // Without the cells it covers it would push the rest of the row to the right.
    if (!covers(row, x, cols, w)) return standIn(unprintable);
    return {c, w};
  }
  std::u32string text(screen::ClusterText(r));
  if (text.empty()) return standIn(unprintable);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (unshowable(static_cast<std::int32_t>(text[k])) || (k > 0 && standsAlone(text[k]))) {
      return standIn(unprintable);
    }
  }
  // Format characters are never obeyed: one alone, or a joiner with nothing to join, shows as
  // the replacement character. Marks with nothing to stand on would land on the cell before.
  if (isFormat(text[0])) {
    text[0] = formatStandIn;
    c.R = screen::Cluster(text);
  } else if (base::unicode::infoOf(text[0]).columns() == 0) {
    text.insert(text.begin(), markStandIn);
    c.R = screen::Cluster(text);
  }
  const int w = base::unicode::clusterColumns(text, how);
  // Without the cells it covers it would push the rest of the row to the right.
  if (!covers(row, x, cols, w)) return standIn(unprintable);
  return {c, w};
}

}  // namespace

shownCell shownAt(const screen::Cell* row, std::intptr_t x, std::intptr_t cols,
                  const base::unicode::clusterLayout& how) {
  const std::int32_t r = row[x].R;
  if (r >= 32 && r < 127) return {row[x], 1};  // most cells: nothing to look up
  return shownLookedUp(row, x, cols, how);
}

void drawChanges(grid& front, grid& back, escWriter& w, const base::unicode::clusterLayout& how) {
  for (std::intptr_t y = 0; y < front.rows; ++y) {
    // A row whose cells are as at the last flush shows as it did: what a cell shows depends on
    // its row alone.
    if (!front.touched[static_cast<std::size_t>(y)]) continue;
    front.touched[static_cast<std::size_t>(y)] = 0;
    const screen::Cell* f = &front.cells[y * front.cols];
    screen::Cell* b = &back.cells[y * back.cols];
    bool inRun = false;
    for (std::intptr_t x = 0; x < front.cols;) {
      // An unchanged plain character is the common case of a flush: skipped without a look-up.
      if (f[x] == b[x] && f[x].R >= 32 && f[x].R < 127) {
        inRun = false;
        ++x;
        continue;
      }
      const shownCell s = shownAt(f, x, front.cols, how);
      // The cells a character covers are only records: their own rendition is never shown.
      bool same = s.c == b[x];
      for (int k = 1; k < s.w && same; ++k)
        same = b[x + k].R == 0;
      if (!same) {
        if (!inRun) w.moveTo(y, x);
        w.put(s.c);
        b[x] = s.c;
      }
      // After a cluster the cursor is placed afresh: the terminal may have taken it elsewhere.
      inRun = !same && !screen::IsCluster(s.c.R);
      for (int k = 1; k < s.w; ++k)
        b[x + k] = f[x + k];
      x += s.w;
    }
  }
}

}  // namespace term
