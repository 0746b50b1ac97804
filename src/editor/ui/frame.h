// What the screen already holds, cell by cell, as the editor gave it. The editor draws every frame
// whole, and a frame is mostly the last one again: through this only the cells whose value
// changed reach the screen, so a key that changes three cells costs the screen three calls (each
// of which takes its lock) rather than one for every cell of the window, and the frame the screen
// holds is still exactly the one drawn whole.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen.h"

namespace editor {

class shownCells {
 public:
  // forget: what the screen holds is unknown (a new run, a grid blanked by a size change or by a
  // redraw after a stop), so every cell is passed on until it is set again. The grid is w x h.
  void forget(int w, int h) {
    w_ = w;
    h_ = h;
    cells_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), unknown);
  }
  bool sized(std::intptr_t w, std::intptr_t h) const { return w == w_ && h == h_; }
  // passes: whether c must reach the screen at (x, y), noting it as what the cell holds. A cell
  // outside the grid known here always passes: the screen decides what to do with it.
  bool passes(int x, int y, const screen::Cell& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return true;
    screen::Cell& held = cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                                static_cast<std::size_t>(x)];
    if (held == c) return false;
    held = c;
    return true;
  }

 private:
  // No cell the editor draws has a negative code point.
  static constexpr screen::Cell unknown{-1, 0, 0, 0xFF};
  int w_ = 0, h_ = 0;
  std::vector<screen::Cell> cells_;
};

}  // namespace editor
