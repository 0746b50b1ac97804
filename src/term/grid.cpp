#include "term/grid.h"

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

shownCell shownAt(const screen::Cell* row, std::intptr_t x, std::intptr_t cols) {
  screen::Cell c = row[x];
  const std::int32_t r = c.R;
  if (r >= 32 && r < 127) return {c, 1};  // most cells: nothing to look up
  // Control characters would act on the terminal instead of being shown, C1 ones included (some
  // terminals take U+009B as CSI); surrogates and values beyond Unicode have no UTF-8 form.
  if (r == 0) {
    c.R = ' ';  // a right half with no wide character before it: a blank in its own rendition
  } else if (r < 32 || (r >= 127 && r < 160) || (r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF) {
    c.R = unprintable;
  } else if (base::unicode::isWide(static_cast<char32_t>(r))) {
    if (x + 1 < cols && row[x + 1].R == 0) return {c, 2};
    c.R = unprintable;  // no right half to stand in: it would push the row one column right
  } else {
    switch (base::unicode::invisibleKind(static_cast<char32_t>(r))) {
      case base::unicode::invisible::mark:
        c.R = markStandIn;
        break;
      case base::unicode::invisible::format:
        c.R = formatStandIn;
        break;
      case base::unicode::invisible::none:
        break;
    }
  }
  return {c, 1};
}

void drawChanges(const grid& front, grid& back, escWriter& w) {
  for (std::intptr_t y = 0; y < front.rows; ++y) {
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
      const shownCell s = shownAt(f, x, front.cols);
      // A right half is only a record: its own rendition is never shown.
      const bool same = s.c == b[x] && (s.w == 1 || b[x + 1].R == 0);
      if (!same) {
        if (!inRun) w.moveTo(y, x);
        w.put(s.c);
        b[x] = s.c;
      }
      inRun = !same;
      if (s.w == 2) b[x + 1] = f[x + 1];
      x += s.w;
    }
  }
}

}  // namespace term
