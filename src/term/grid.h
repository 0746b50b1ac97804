// The cell grids of a terminal screen and the choice of what to write: the frame being drawn
// against the frame the terminal shows.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen.h"
#include "term/writer.h"

namespace term {

// grid is rows x cols cells, row after row.
struct grid {
  std::intptr_t cols = 0, rows = 0;
  std::vector<screen::Cell> cells;
  // The rows that set changed since the last flush (every row after a reset): a flush looks at
  // those alone, so a key that changes one row costs one row's comparison.
  std::vector<std::uint8_t> touched;

  // reset gives the grid a size and fills every cell with c.
  void reset(std::intptr_t c, std::intptr_t r, screen::Cell fill = {}) {
    cols = c;
    rows = r;
    cells.assign(static_cast<std::size_t>(c * r), fill);
    touched.assign(static_cast<std::size_t>(r), 1);
  }
  void set(std::intptr_t x, std::intptr_t y, const screen::Cell& c) {
    screen::Cell& at = cells[y * cols + x];
    if (at == c) return;
    at = c;
    touched[static_cast<std::size_t>(y)] = 1;
  }
  screen::Cell& at(std::intptr_t x, std::intptr_t y) { return cells[y * cols + x]; }
  const screen::Cell& at(std::intptr_t x, std::intptr_t y) const { return cells[y * cols + x]; }
};

// shownCell is what the terminal is made to show for one cell of a frame, and how many columns it
// takes there: as many as its character takes under the terminal's layout of clusters, when that
// many cells holding 0 follow it, else 1. Whatever would take the terminal's cursor anywhere but
// exactly that far (a control code, a format character, a wide character without its right half,
// a right half without its character) is shown as a one-cell stand-in, and marks with no
// character before them on a dotted circle, so that every row written is exactly as wide as the
// grid, whatever the cells hold.
struct shownCell {
  screen::Cell c;
  int w = 1;
};
shownCell shownAt(const screen::Cell* row, std::intptr_t x, std::intptr_t cols,
                  const base::unicode::clusterLayout& how);

// drawChanges writes through w every cell of front whose shown form differs from back, and makes
// back equal to what the terminal then shows. It looks only at the rows front has touched, and
// leaves none touched. Adjacent changed cells share one cursor move; an
// unchanged cell ends a run, and so does a character of several code points, after which the
// cursor is put in place again, so that a terminal that lays one out otherwise than `how` says
// still shows the rest of the row where it belongs. The cells a wide character covers are passed
// over by the terminal's cursor: they are only recorded, never written. Both grids have the same
// size.
void drawChanges(grid& front, grid& back, escWriter& w, const base::unicode::clusterLayout& how);

}  // namespace term
