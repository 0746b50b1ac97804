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

  // reset gives the grid a size and fills every cell with c.
  void reset(std::intptr_t c, std::intptr_t r, screen::Cell fill = {}) {
    cols = c;
    rows = r;
    cells.assign(static_cast<std::size_t>(c * r), fill);
  }
  screen::Cell& at(std::intptr_t x, std::intptr_t y) { return cells[y * cols + x]; }
  const screen::Cell& at(std::intptr_t x, std::intptr_t y) const { return cells[y * cols + x]; }
};

// drawChanges writes through w every cell of front that differs from back, and makes back equal
// to what the terminal then shows. Adjacent changed cells share one cursor move; an unchanged
// cell ends a run. A cell holding 0 is the right half of the double-width character to its left,
// which the terminal's cursor passes over by itself: it is only recorded, never written. Both
// grids have the same size.
void drawChanges(const grid& front, grid& back, escWriter& w);

}  // namespace term
